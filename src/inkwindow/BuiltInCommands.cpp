#include "BuiltInCommands.h"

#include "base/StrUtil.h"
#include "store/Shortcut.h"

const char *const kSearchAddress = "https://duckduckgo.com/";

void AddBuiltInCommand(TShortcutList &list, const std::string &word, const std::string &alternatives)
{
    auto p = TShortcut::CreateNew(std::string(), TProgramType::ptUnknown, std::string());
    p->HeaderName = word;
    p->ProgramName = alternatives;
    p->ProgramType = TProgramType::ptProcess;
    list.Add(std::move(p));
}

std::shared_ptr<const TShortcutList> BuiltInCommands()
{
    static const std::shared_ptr<const TShortcutList> list = [] {
        auto l = std::make_shared<TShortcutList>();
        static const char *const entries[][2] = {
            {"IE", "iexplore"},
            {"Paint", "mspaint"},
            {"mail", "outlook|WinMail|oexpress"},
            {"word", "winword|swriter"},
            {"ppt", "POWERPNT|simpress"},
            {"powerpnt", "POWERPNT|simpress"},
            {"excel", "EXCEL|scalc"},
            {"access", "MSACCESS|sbase"},
            {"note", "onenote|StikyNot|notepad"},
            {"browser", "iexplore"},
            {"desktop", "Internal:open_DESKTOP"},
            {"volume", "sndvol32|sndVol"},
            {"mine", "winmine|Minesweeper"},
            {"moviemaker", "moviemk"},
            {"netmeeting", "conf"},
            {"reg", "regedit"},
            {"task", "taskmgr"},
            {"oe", "WinMail|oexpress"},
            {"ff", "firefox"},
            {"acrobat", "AcroRd32"},
            {"pdf", "AcroRd32"},
            {"movie", "wmplayer"},
            {"audio", "wmplayer"},
            {"video", "wmplayer"},
            {"web", "firefox|ie"},
            {"search", kSearchAddress},
            {"jrnl", "Journal"},
            {"www", kSearchAddress},
            {"CP", "Internal:open_cp"},
            {"recycle", "Internal:open_RecycleBin"},
            {"windows", "Internal:open_WINDOWS"},
            {"system32", "Internal:open_SYSTEM32"},
            {"reboot", "Internal:reboot"},
            {"Shutdown", "Internal:shutdown"},
            {"power", "Internal:Power_Settings"},
            {"date", "Internal:DateTime_Settings"},
            {"Display", "Internal:open_Display"},
            {"uninstall", "Internal:Open_AddRemoveSoftware"},
            {"system", "Internal:System_Settings"},
            {"TabletPC", "Internal:TabletPC_Settings"},
            {"computer", "Internal:Open_Computer_Management"},
        };
        for (const auto &e : entries) AddBuiltInCommand(*l, e[0], e[1]);
        return std::shared_ptr<const TShortcutList>(std::move(l));
    }();
    return list;
}

std::string DescribeCommandTarget(const std::string &alternatives)
{
    std::string s = ReplaceAllText(alternatives, "_", " ");
    s = ReplaceAllText(s, "Open", "Open ");
    s = ReplaceAllText(s, "Internal:", "");
    s = ReplaceAllText(s, "|", " or ");
    s = ReplaceAllText(s, "Open  cp", " Open Control Panel ");
    return Trim(s);
}

std::string PadToWidth(const std::string &text, int width)
{
    std::string r = text;
    if (static_cast<int>(r.size()) < width) r.append(size_t(width) - r.size(), ' ');
    return r;
}

std::vector<std::string> CommandListLines()
{
    std::vector<std::string> lines{"List of Available Commands", ""};
    const auto list = BuiltInCommands();
    for (int i = 0; i < list->Count(); ++i) {
        const TShortcut &p = *list->Items(i);
        lines.push_back(PadToWidth(p.HeaderName, 17) + "\t\t\t" + DescribeCommandTarget(p.ProgramName));
    }
    return lines;
}
