// The shortcut file of TShortcutList.
#include "Shortcut.h"

#include "base/StrUtil.h"
#include "platform/ini/IniFile.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>

namespace {

std::string lineKey(std::int32_t i) { return "ScriptLine" + std::to_string(i); }

// The Script lines 0 .. ScriptLineCount-1; a missing line reads as empty. A section
// never yields more lines than it holds bytes, so a damaged count costs no more memory
// or time than the text of the file itself (a file written here always has every line).
void readScript(const TIniFile &ini, const std::string &section, TShortcut &p)
{
    const std::int32_t type = ini.ReadInteger(section, "ScriptType", 0);
    p.ScriptType = (type == 0 || type == 1) ? type : 0;
    std::int64_t sectionBytes = 0;
    for (const std::string &k : ini.ReadSectionKeys(section))
        sectionBytes += static_cast<std::int64_t>(k.size() + ini.ReadRaw(section, k).value_or("").size()) + 2;
    const std::int64_t n = std::clamp<std::int64_t>(ini.ReadInteger(section, "ScriptLineCount", 1), 1,
                                                    std::max<std::int64_t>(sectionBytes, 1));
    p.Script.clear();
    p.Script.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) p.Script.push_back(ini.ReadString(section, lineKey(i), ""));
}

std::unique_ptr<TShortcut> newProfile(const std::string &key, const TIniFile &ini)
{
    auto p = TShortcut::CreateNew("", TProgramType::ptUnknown, "");
    p->Key = key;
    p->HeaderName = ini.ReadString(key, "HeaderName", "");
    p->RootNode = false;
    p->ProgramType = ProgramTypeFromInt(ini.ReadInteger(key, "ProgramType", 0));
    p->Applications = SplitApplicationIds(ini.ReadString(key, "Applications", ""));
    return p;
}

} // namespace

bool TShortcutList::LoadFromFile(const std::string &fileName)
{
    Clear();
    const TIniFile ini(fileName);
    for (const std::string &section : ini.ReadSections()) {
        auto p = newProfile(section, ini);
        if (p->ProgramType == TProgramType::ptProcess) {
            p->ProgramName = ini.ReadString(section, "ProgramName", "");
            p->Parameter = ini.ReadString(section, "Parameter", "");
        } else {
            readScript(ini, section, *p);
        }
        Add(std::move(p));
    }
    return true;
}

bool TShortcutList::SaveToFile(const std::string &fileName, std::string *error)
{
    TIniFile ini(fileName);
    // A file that exists but cannot be read is not replaced with what little we know.
    if (!ini.ReadOk()) {
        if (error) *error = "The file " + fileName + " cannot be read, so it is not replaced.";
        return false;
    }
    std::unordered_set<std::string> keys;
    for (const auto &p : FItems) keys.insert(p->Key);
    for (const std::string &section : ini.ReadSections())
        if (!keys.count(section)) ini.EraseSection(section); // exact comparison, as IndexOfKey

    for (const auto &p : FItems) {
        const std::string &s = p->Key;
        if (s.empty()) continue; // a group node is no shortcut and has no section
        ini.WriteString(s, "HeaderName", p->HeaderName);
        ini.WriteInteger(s, "ProgramType", ProgramTypeToInt(p->ProgramType));
        if (p->ProgramType == TProgramType::ptProcess) {
            ini.WriteString(s, "Parameter", p->Parameter);
            ini.WriteString(s, "ProgramName", p->ProgramName);
        } else {
            const auto n = static_cast<std::int32_t>(p->Script.size());
            ini.WriteInteger(s, "ScriptLineCount", n);
            ini.WriteInteger(s, "ScriptType", p->ScriptType);
            for (std::int32_t i = 0; i < n; ++i) ini.WriteString(s, lineKey(i), p->Script[static_cast<std::size_t>(i)]);
        }
        // Written only when set, so that a file without it stays as it is; readers that
        // do not know it find the section as before and run the word everywhere.
        if (p->Applications.empty()) ini.DeleteKey(s, "Applications");
        else ini.WriteString(s, "Applications", JoinApplicationIds(p->Applications));
    }
    return ini.UpdateFile(error);
}

bool TShortcutList::ImportFromFile(const std::string &fileName, int &total, int &imported, std::string &failure)
{
    total = 0;
    imported = 0;
    failure.clear();
    const TIniFile ini(fileName);
    const std::string shownName = std::filesystem::path(fileName).filename().string();
    if (!ini.ReadOk()) {
        failure = "The file " + shownName + " cannot be read";
        return false;
    }

    // The shortcuts of the file: sections written for a shortcut (they carry its word or
    // its kind), of which Program sections and sections of no known kind count only with
    // a target; Text and Script shortcuts are saved without one. Any other section (a
    // picture or another program's settings read as INI) is no shortcut.
    std::vector<std::string> shortcuts;
    for (const std::string &section : ini.ReadSections()) {
        if (!ini.ValueExists(section, "HeaderName") && !ini.ValueExists(section, "ProgramType")) continue;
        const TProgramType kind = ProgramTypeFromInt(ini.ReadInteger(section, "ProgramType", 0));
        const bool needsTarget = kind == TProgramType::ptProcess || kind == TProgramType::ptUnknown;
        if (needsTarget && Trim(ini.ReadString(section, "ProgramName", "")).empty()) continue;
        shortcuts.push_back(section);
    }
    total = static_cast<int>(shortcuts.size());
    if (total == 0) {
        failure = "The file " + shownName + " holds no shortcuts";
        return false;
    }

    for (const std::string &section : shortcuts) {
        if (IndexOfKey(section) >= 0) continue; // a duplicate: the list has it already

        auto p = newProfile(section, ini);
        p->ProgramName = ini.ReadString(section, "ProgramName", "");
        p->Parameter = ini.ReadString(section, "Parameter", "");
        readScript(ini, section, *p);
        Add(std::move(p));
        ++imported;
    }
    return true;
}
