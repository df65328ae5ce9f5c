#include "inkwindow/CommandWordLists.h"

#include <algorithm>

#include "base/StrUtil.h"
#include "exec/InternalCommandCatalogue.h"
#include "inkwindow/BuiltInCommands.h"
#include "platform/shell/DesktopEntries.h"
#include "platform/shell/ProgramKinds.h"
#include "store/Shortcut.h"

#include <set>

bool IsSessionEndingTarget(const std::string &alternatives, const std::string &parameter)
{
    for (const std::string &alt : SplitByChar(alternatives, '|')) {
        const std::string program = Trim(alt);
        if (IsSessionEndingCommand(program) || EndsTheSession({program})) return true;
        // A shell or launcher runs what its parameters name (sh -c "systemctl poweroff",
        // pkexec halt); other programs' parameters are their own business (git init).
        if (IsLauncherProgram(PathFileName(program)) && EndsTheSession({program, parameter})) return true;
    }
    return false;
}

namespace {
void AddProfiles(TWordLists &lists, const TShortcutList &profiles)
{
    for (int i = 0; i < profiles.Count(); ++i) {
        const TShortcut *p = profiles.Items(i);
        const std::string word = Trim(p->HeaderName);
        if (word.empty() || p->RootNode) continue;
        lists.Commands.push_back(word);
        if (p->ProgramType == TProgramType::ptProcess && IsSessionEndingTarget(p->ProgramName, p->Parameter))
            lists.SessionEnding.push_back(word);
    }
}

} // namespace

TWordLists CommandDispatchWordLists(const TShortcutList *userShortcuts, const std::vector<std::string> *applications)
{
    TWordLists lists;
    AddProfiles(lists, *BuiltInCommands());
    if (userShortcuts != nullptr) AddProfiles(lists, *userShortcuts);
    if (applications != nullptr)
        lists.Commands.insert(lists.Commands.end(), applications->begin(), applications->end());
    return lists;
}

TWordLists TextInputWordLists() { return TWordLists{}; }

std::vector<std::string> InstalledApplicationWords()
{
    std::vector<std::string> words;
    std::set<std::string> seen; // lower case
    auto add = [&](const std::string &word) {
        if (word.empty() || IsSessionEndingProgram(word)) return;
        std::string key = word;
        for (char &c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (seen.insert(key).second) words.push_back(word);
    };
    for (const TDesktopEntry &e : ListDesktopEntries()) {
        if (e.NoDisplay || e.Exec.empty() || EndsTheSession(e.Exec)) continue;
        add(DesktopEntryProgram(e));
        const std::string name = Trim(e.Name);
        if (!name.empty() && name.find_first_of(" \t") == std::string::npos) add(name);
    }
    return words;
}

std::vector<std::string> TeachableBuiltInWords()
{
    const TWordLists builtIn = CommandDispatchWordLists();
    std::vector<std::string> words;
    for (const std::string &w : builtIn.Commands) {
        const auto same = [&](const std::string &other) { return LowerWord(other) == LowerWord(w); };
        if (std::none_of(builtIn.SessionEnding.begin(), builtIn.SessionEnding.end(), same) &&
            std::none_of(words.begin(), words.end(), same))
            words.push_back(w);
    }
    return words;
}
