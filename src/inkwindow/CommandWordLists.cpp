#include "inkwindow/CommandWordLists.h"

#include "base/StrUtil.h"
#include "exec/UInternalCommands.h"
#include "inkwindow/BuiltInCommands.h"
#include "store/UCmdProfiles.h"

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
} // namespace

TWordLists CommandDispatchWordLists(const TProgramProfileList *userShortcuts)
{
    TWordLists lists;
    AddProfiles(lists, *BuiltInCommands());
    if (userShortcuts != nullptr) AddProfiles(lists, *userShortcuts);
    return lists;
}

TWordLists TextInputWordLists()
{
    return TWordLists{};
}
