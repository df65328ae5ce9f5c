#include "inkwindow/CommandWordLists.h"

#include "base/StrUtil.h"
#include "exec/UInternalCommands.h"
#include "inkwindow/BuiltInCommands.h"
#include "platform/shell/DesktopEntries.h"
#include "store/UCmdProfiles.h"

#include <set>

bool IsSessionEndingTarget(const std::string &alternatives)
{
    for (const std::string &alt : SplitByChar(alternatives, '|'))
        if (IsSessionEndingCommand(alt)) return true;
    return false;
}

namespace {
void AddProfiles(TWordLists &lists, const TProgramProfileList &profiles)
{
    for (int i = 0; i < profiles.Count(); ++i) {
        const TProgramProfile *p = profiles.Items(i);
        const std::string word = Trim(p->HeaderName);
        if (word.empty() || p->RootNode) continue;
        lists.Commands.push_back(word);
        if (p->ProgramType == TProgramType::ptProcess && IsSessionEndingTarget(p->ProgramName))
            lists.SessionEnding.push_back(word);
    }
}

std::string baseName(const std::string &p)
{
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Programs that start something else named later on the line: not the application's name.
bool isLauncher(const std::string &program)
{
    static const char *const kPrograms[] = {"sh", "bash", "dash", "python", "python3", "perl", "flatpak", "snap", "java", "wine"};
    for (const char *p : kPrograms)
        if (program == p) return true;
    return false;
}

bool endsSession(const std::string &program)
{
    static const char *const kPrograms[] = {"halt", "poweroff", "reboot", "shutdown", "logout", "systemctl", "loginctl"};
    for (const char *p : kPrograms)
        if (SameTextAscii(program, p)) return true;
    return false;
}
} // namespace

TWordLists CommandDispatchWordLists(const TProgramProfileList *userShortcuts, const std::vector<std::string> *applications)
{
    TWordLists lists;
    AddProfiles(lists, *BuiltInCommands());
    if (userShortcuts != nullptr) AddProfiles(lists, *userShortcuts);
    if (applications != nullptr) lists.Commands.insert(lists.Commands.end(), applications->begin(), applications->end());
    return lists;
}

TWordLists TextInputWordLists()
{
    return TWordLists{};
}

std::vector<std::string> InstalledApplicationWords()
{
    std::vector<std::string> words;
    std::set<std::string> seen; // lower case
    auto add = [&](const std::string &word) {
        if (word.empty() || endsSession(word)) return;
        std::string key = word;
        for (char &c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (seen.insert(key).second) words.push_back(word);
    };
    for (const TDesktopEntry &e : ListDesktopEntries()) {
        if (e.NoDisplay || e.Exec.empty()) continue;
        size_t i = 0;
        if (baseName(e.Exec[0]) == "env") // env VAR=value... program
            for (i = 1; i < e.Exec.size() && e.Exec[i].find('=') != std::string::npos; ++i) {
            }
        if (i >= e.Exec.size()) continue;
        const std::string program = baseName(e.Exec[i]);
        if (endsSession(program)) continue;
        if (!isLauncher(program)) add(program);
        const std::string name = Trim(e.Name);
        if (!name.empty() && name.find_first_of(" \t") == std::string::npos) add(name);
    }
    return words;
}
