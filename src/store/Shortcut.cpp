#include "Shortcut.h"

#include "base/StrUtil.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <sys/random.h>

std::unique_ptr<TShortcut> TShortcut::CreateNew(const std::string &text, TProgramType kind,
                                                const std::string &parameter)
{
    auto p = std::make_unique<TShortcut>();
    p->Key = NewProfileKey();
    p->ProgramType = kind;
    if (kind == TProgramType::ptProcess) {
        p->ProgramName = text;
        p->Parameter = parameter;
    } else {
        p->ScriptType = 0;
        p->Script = SplitLines(text);
    }
    return p;
}

std::unique_ptr<TShortcut> TShortcut::CreateRoot(const std::string &caption, TProgramType kind)
{
    auto p = std::make_unique<TShortcut>();
    p->HeaderName = caption;
    p->RootNode = true;
    p->ProgramType = kind;
    return p;
}

std::string TShortcut::InfoString() const
{
    const std::string eol = " \r\n";
    std::string s;
    s += "HeaderName:=" + HeaderName + eol;
    s += std::string("RootNode:=") + (RootNode ? "-1" : "0") + eol;
    s += "Key:=" + Key + eol;
    s += "ProgramName:=" + ProgramName + eol;
    s += "ProgramType:=" + ProgramTypeName(ProgramType) + eol;
    s += "Parameter:= " + Parameter + eol;
    s += "Script:= ";
    for (const auto &line : Script) s += line + "\r\n";
    s += eol;
    s += "ScriptType:= " + std::to_string(ScriptType) + " ";
    if (!Applications.empty()) s += "\r\nApplications:= " + JoinApplicationIds(Applications) + " ";
    return s;
}

bool TShortcut::AppliesTo(const std::vector<std::string> &front) const
{
    return Applications.empty() || ApplicationMatches(Applications, front);
}

std::vector<std::string> SplitApplicationIds(std::string_view text)
{
    std::vector<std::string> ids;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t end = std::min(text.find(';', from), text.size());
        std::string id = Trim(text.substr(from, end - from));
        const bool known =
            std::any_of(ids.begin(), ids.end(), [&](const std::string &i) { return SameTextAscii(i, id); });
        if (!id.empty() && !known) ids.push_back(std::move(id));
        from = end + 1;
    }
    return ids;
}

std::string JoinApplicationIds(const std::vector<std::string> &ids)
{
    std::string out;
    for (const std::string &id : ids) {
        if (!out.empty()) out += ';';
        out += id;
    }
    return out;
}

bool ApplicationMatches(const std::vector<std::string> &ids, const std::vector<std::string> &front)
{
    for (const std::string &id : ids)
        for (const std::string &name : front)
            if (!name.empty() && SameTextAscii(id, name)) return true;
    return false;
}

TShortcutList::~TShortcutList() { Clear(); }

int TShortcutList::Add(std::unique_ptr<TShortcut> profile)
{
    FItems.push_back(std::move(profile));
    return Count() - 1;
}

int TShortcutList::IndexOfKey(const std::string &key) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)]->Key == key) return i;
    return -1;
}

int TShortcutList::IndexOfHeaderName(const std::string &name) const
{
    const std::string wanted = LowerAscii(name);
    for (int i = 0; i < Count(); ++i)
        if (LowerAscii(FItems[size_t(i)]->HeaderName) == wanted) return i;
    return -1;
}

bool TShortcutList::Delete(int index)
{
    FItems.erase(FItems.begin() + index);
    return true;
}

bool TShortcutList::DeleteByKey(const std::string &key)
{
    const int i = IndexOfKey(key);
    if (i == -1)
        throw std::runtime_error("Profile with Key - " + key + " does not exist." + "Unable to Delete Profile");
    return Delete(i);
}

void TShortcutList::Clear() { FItems.clear(); }

std::unique_ptr<TShortcutList> TShortcutList::Clone() const
{
    auto copy = std::make_unique<TShortcutList>();
    for (const auto &p : FItems) copy->Add(std::make_unique<TShortcut>(*p));
    return copy;
}

std::string NewProfileKey()
{
    unsigned char b[16];
    size_t got = 0;
    while (got < sizeof b) {
        const ssize_t n = getrandom(b + got, sizeof b - got, 0);
        if (n <= 0) return std::string();
        got += size_t(n);
    }
    b[6] = (b[6] & 0x0F) | 0x40; // version 4
    b[8] = (b[8] & 0x3F) | 0x80; // RFC 4122 variant
    char out[39];
    std::snprintf(out, sizeof out, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return std::string(out, 38);
}

std::string ProgramTypeName(TProgramType t)
{
    switch (t) {
    case TProgramType::ptUnknown: return "ptUnknown";
    case TProgramType::ptProcess: return "ptProcess";
    case TProgramType::ptText: return "ptText";
    case TProgramType::ptScript: return "ptScript";
    }
    return std::string();
}

TProgramType ProgramTypeFromInt(int value)
{
    switch (value) {
    case 1: return TProgramType::ptProcess;
    case 2: return TProgramType::ptText;
    case 3: return TProgramType::ptScript;
    default: return TProgramType::ptUnknown;
    }
}

int ProgramTypeToInt(TProgramType t)
{
    switch (t) {
    case TProgramType::ptProcess: return 1;
    case TProgramType::ptText: return 2;
    case TProgramType::ptScript: return 3;
    default: return 0;
    }
}

void ScriptLanguageName(std::int32_t scriptType, std::string &name)
{
    if (scriptType == 0) name = "VBScript";
    else if (scriptType == 1) name = "JavaScript";
}
