/*
 * Tests TInternalCommands both against local recording doubles of its five platform interfaces and
 * against the Linux implementations. The double-based tests cover the catalogue, name matching,
 * dispatch to each platform piece, and how failures become 9. KnownFoldersTest pairs the real
 * TXdgKnownFolders and TLinuxShell with a temporary HOME, XDG variables and a recording xdg-open
 * that is alone on PATH, and checks which path each folder command hands over. SettingsToolOrder
 * checks how SettingsToolCandidates reorders programs for the running desktop. SettingsToolsTest
 * starts recording scripts through TDesktopSettingsTools to see which installed candidate runs.
 */
#include "common/TempDir.h"
#include "exec/UInternalCommands.h"
#include "inkwindow/BuiltInCommands.h"
#include "platform/ITrashBin.h"
#include "platform/shell/LinuxShell.h"
#include "platform/xdg/SettingsTools.h"
#include "platform/xdg/KnownFolders.h"
#include "store/StrUtil.h"
#include "store/UCmdProfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Records every target it is given and returns the same answer for each. The default lets opens
// succeed, and FailuresGiveNine sets it to 31 to make them fail.
struct ShellDouble : IShell {
    int answer = 42;
    std::vector<std::string> opened;
    int Open(const std::string &target, const std::string &) override
    {
        opened.push_back(target);
        return answer;
    }
};

// Records each folder asked for and returns one shared answer. An empty answer makes the command
// fail without calling the shell.
struct FoldersDouble : IKnownFolders {
    std::string answer = "/somewhere";
    std::vector<TKnownFolder> asked;
    std::string Locate(TKnownFolder f) override
    {
        asked.push_back(f);
        return answer;
    }
};

// Records each tool started; answer false makes the start count as failed.
struct ToolsDouble : ISettingsTools {
    bool answer = true;
    std::vector<TSettingsTool> started;
    bool Start(TSettingsTool t) override
    {
        started.push_back(t);
        return answer;
    }
};

// Counts empty requests, so a test can check that the trash was emptied exactly once.
struct TrashDouble : ITrashBin {
    bool answer = true;
    int emptied = 0;
    bool Empty() override
    {
        ++emptied;
        return answer;
    }
};

// The throw comes before recording, so a failing call leaves ended unchanged.
struct SessionDouble : ISessionEnd {
    bool answer = true;
    bool fail = false;
    std::vector<TSessionEnd> ended;
    bool End(TSessionEnd what) override
    {
        // Lets a test check that an exception from the platform becomes result 9 instead of
        // leaving ExecuteInternalCommand.
        if (fail) throw std::runtime_error("bus gone");
        ended.push_back(what);
        return answer;
    }
};

class InternalCommandsTest : public ::testing::Test {
protected:
    ShellDouble shell;
    FoldersDouble folders;
    ToolsDouble tools;
    TrashDouble trash;
    SessionDouble session;
    // The doubles are declared first so that their addresses stay valid for commands' whole life.
    TInternalCommands commands{TInternalPlatform{&shell, &folders, &tools, &trash, &session}};

    int run(const std::string &name) { return commands.ExecuteInternalCommand(name); }
};

} // namespace

TEST(InternalCatalogue, FiveCategoriesOfSeventyThreeCommandsInOrder)
{
    const auto &cat = InternalCommandCatalogue();
    // Stopping here protects the loop below, which indexes expected by catalogue position.
    ASSERT_EQ(cat.size(), 5u);
    const std::vector<std::pair<std::string, size_t>> expected = {
        {"Special Folders", 38}, {"System Commands", 7}, {"Control Panel Items", 16}, {"Admin Tools", 7},
        {"Quorvane Operations", 5}};
    std::set<std::string> names;
    size_t total = 0;
    for (size_t i = 0; i < cat.size(); ++i) {
        EXPECT_EQ(cat[i].Text, expected[i].first);
        EXPECT_EQ(cat[i].Commands.size(), expected[i].second) << cat[i].Text;
        // Upper-casing makes names that differ only in case count as duplicates.
        for (const auto &e : cat[i].Commands) names.insert(UpperAscii(e.Name));
        total += cat[i].Commands.size();
    }
    EXPECT_EQ(total, 73u);
    EXPECT_EQ(names.size(), 73u) << "names must be unique regardless of case";

    // First, last and the odd spellings of each category.
    auto at = [&](size_t c, size_t i) { return std::string(cat[c].Commands[i].Name) + "|" + cat[c].Commands[i].Text; };
    EXPECT_EQ(at(0, 0), "Internal:Open_DESKTOP|Open Desktop");
    EXPECT_EQ(at(0, 3), "Internal:Open_APPDATA|Open  Application Data Folder");
    EXPECT_EQ(at(0, 10), "Internal:Open_COMMON_FAVORITES|Open Common Favvorites Folder");
    EXPECT_EQ(at(0, 37), "Internal:Open_RecycleBin|Open RecycleBin Folder");
    EXPECT_EQ(at(1, 0), "Internal:clean_RecycleBin|Clean Recycle Bin");
    EXPECT_EQ(at(1, 6), "Internal:Open_Hardware|Hardware");
    EXPECT_EQ(at(2, 0), "Internal:Open_AddRemoveSoftware|Open AddRemove Program");
    EXPECT_EQ(at(2, 15), "Internal:Security_Settings|Security Settings");
    EXPECT_EQ(at(3, 6), "Internal:Open_Event_Viewer|Open Event Viewer");
    EXPECT_EQ(at(4, 1), "Internal:Quorvane_New_Command|Quorvane New Shortcut");
    EXPECT_EQ(at(4, 4), "Internal:Quorvane_Update|Quorvane Check Updates");
}

TEST(InternalCatalogue, EveryInternalWordOfTheVocabularyIsACommand)
{
    int internalWords = 0;
    for (int i = 0; i < BuiltInCommands()->Count(); ++i) {
        for (const auto &alt : SplitByChar(BuiltInCommands()->Items(i)->ProgramName, '|')) {
            if (!StartsWithTextAscii(alt, "Internal:")) continue;
            ++internalWords;
            const TInternalCommandEntry *e = FindInternalCommand(alt);
            ASSERT_NE(e, nullptr) << alt;
            // Built-in vocabulary may only name platform actions, not the application's own
            // operations.
            EXPECT_NE(e->Action, TInternalAction::AppOperation) << alt;
        }
    }
    EXPECT_EQ(internalWords, 14);
}

TEST(InternalCatalogue, EveryToolHasCandidatePrograms)
{
    for (const auto &c : InternalCommandCatalogue())
        for (const auto &e : c.Commands)
            if (e.Action == TInternalAction::StartTool) {
                // Without a desktop list every StartTool entry must still offer some program.
                EXPECT_FALSE(SettingsToolCandidates(e.Tool, "").empty()) << e.Name;
            }
}

TEST_F(InternalCommandsTest, NameMatchingAndResults)
{
    struct Case {
        const char *name;
        int result;
    } cases[] = {
        {" internal:open_desktop ", 33},
        {"Internal:open_DESKTOP", 33},
        {"\tINTERNAL:OPEN_RECYCLEBIN\r\n", 33},
        {"Internal:", 0},
        {"Internal:Open_Nothing", 0},
        {"Open_DESKTOP", 0},
        {"", 0},
        {"Internal: Open_DESKTOP", 0}, // blanks inside the name count
        {"Internal:Quorvane_Options", 0},
        {" internal:quorvane_exit", 0},
    };
    // The doubles collect calls from all cases, checked together afterwards.
    for (const auto &c : cases) EXPECT_EQ(run(c.name), c.result) << '"' << c.name << '"';
    // Only the three matching folder names reach the lookup, in case order. Trimming and case
    // folding apply, but an inner blank or a missing prefix stops matching.
    EXPECT_EQ(folders.asked, (std::vector<TKnownFolder>{TKnownFolder::Desktop, TKnownFolder::Desktop,
                                                            TKnownFolder::RecycleBin}));
    EXPECT_EQ(shell.opened.size(), 3u);
    EXPECT_TRUE(tools.started.empty());
    EXPECT_TRUE(session.ended.empty());
}

TEST(IsAppOperationTest, OnlyTheApplicationsOwnOperations)
{
    EXPECT_TRUE(IsAppOperation("Internal:Quorvane_Options"));
    // Any tail after the application's prefix counts, even one containing a blank.
    EXPECT_TRUE(IsAppOperation(" internal:quorvane_anything"));
    EXPECT_TRUE(IsAppOperation("Internal:Quorvane_Add_Last_Failed Shortcut"));
    EXPECT_FALSE(IsAppOperation("Internal:Open_cp"));
    EXPECT_FALSE(IsAppOperation("Internal:Quorvane"));
    EXPECT_FALSE(IsAppOperation("Quorvane_Options"));
}

TEST_F(InternalCommandsTest, EachKindOfCommandReachesItsPlatformPiece)
{
    EXPECT_EQ(run("Internal:shutdown"), 33);
    EXPECT_EQ(run("Internal:poweroff"), 33);
    EXPECT_EQ(run("Internal:reboot"), 33);
    EXPECT_EQ(run("Internal:logout"), 33);
    EXPECT_EQ(session.ended, (std::vector<TSessionEnd>{TSessionEnd::PowerOff, TSessionEnd::PowerOff,
                                                        TSessionEnd::Reboot, TSessionEnd::Logout}));

    EXPECT_EQ(run("Internal:clean_RecycleBin"), 33);
    EXPECT_EQ(trash.emptied, 1);

    EXPECT_EQ(run("Internal:Open_cp"), 33);
    EXPECT_EQ(run("Internal:Open_CONNECTIONS"), 33);
    // Open_Hardware starts the Accessibility tool, as the expected list below shows.
    EXPECT_EQ(run("Internal:Open_Hardware"), 33);
    EXPECT_EQ(run("Internal:Power_Settings"), 33);
    EXPECT_EQ(run("Internal:Open_Computer_Management"), 33);
    EXPECT_EQ(tools.started,
              (std::vector<TSettingsTool>{TSettingsTool::ControlPanel, TSettingsTool::NetworkConnections,
                                          TSettingsTool::Accessibility, TSettingsTool::Power,
                                          TSettingsTool::ComputerManagement}));

    // The folders double's default answer becomes the shell's only target.
    EXPECT_EQ(run("Internal:Open_MYMUSIC"), 33);
    EXPECT_EQ(shell.opened, std::vector<std::string>{"/somewhere"});
}

TEST_F(InternalCommandsTest, FailuresGiveNine)
{
    // An empty folder path stops before the shell, so nothing is opened.
    folders.answer.clear();
    EXPECT_EQ(run("Internal:Open_CDBURN_AREA"), 9);
    EXPECT_TRUE(shell.opened.empty()) << "nothing to open";
    folders.answer = "/somewhere";
    // A shell answer of 31 counts as failure and yields 9.
    shell.answer = 31;
    EXPECT_EQ(run("Internal:Open_PROFILE"), 9);

    tools.answer = false;
    EXPECT_EQ(run("Internal:Open_Display"), 9);
    trash.answer = false;
    EXPECT_EQ(run("Internal:clean_RecycleBin"), 9);
    session.answer = false;
    EXPECT_EQ(run("Internal:reboot"), 9);
    session.fail = true;
    EXPECT_EQ(run("Internal:logout"), 9) << "an exception from the platform is a failure, not an escape";
}

// The real folder table and program-start layer, with a stand-in xdg-open recording what
// it was asked to open.
class KnownFoldersTest : public ::testing::Test {
protected:
    TempDir tmp;
    ScopedEnv env;
    std::string home, rec;
    TLinuxShell shell;
    TXdgKnownFolders folders;
    // tools, trash and session are null, so only folder commands run in these tests.
    TInternalCommands commands{TInternalPlatform{&shell, &folders, nullptr, nullptr, nullptr}};

    void SetUp() override
    {
        home = tmp.str() + "/home";
        rec = tmp.str() + "/rec";
        fs::create_directories(rec);
        fs::create_directories(home);
        // The recording xdg-open writes its arguments to rec/xdg-open.args. PATH holds tmp/bin
        // alone, so no installed file manager can run.
        WriteRecordingProgram(tmp, "bin/xdg-open", rec, "xdg-open");
        env.set("PATH", tmp.str() + "/bin");
        env.set("HOME", home);
        env.set("XDG_CONFIG_HOME", home + "/.config");
        // XDG_DATA_HOME points at a directory that is never created, which Open_LOCAL_APPDATA
        // relies on to give 9.
        env.set("XDG_DATA_HOME", home + "/.local/share");
        env.set("XDG_CACHE_HOME", home + "/cache");
        env.set("XDG_CONFIG_DIRS", tmp.str() + "/etc/xdg");
    }

    // The result and what the file manager was handed ("" when it was not started).
    std::pair<int, std::string> open(const std::string &name)
    {
        // Removing the old record keeps a previous command's arguments from being read as this
        // one's.
        fs::remove(rec + "/xdg-open.args");
        const int r = commands.ExecuteInternalCommand(name);
        const auto lines = ReadLines(rec + "/xdg-open.args");
        // A run with one argument records two lines: a leading line, which argsOf below drops as
        // the process id, then the target. Any other line count, including no file, gives an empty
        // string.
        return {r, lines.size() == 2 ? lines[1] : std::string()};
    }
};

TEST_F(KnownFoldersTest, FoldersOfUserDirsAndBaseDirectoriesOpenInTheFileManager)
{
    const std::string music = tmp.str() + "/elsewhere/Musik";
    // The file covers $HOME expansion, an absolute path and a backslash-escaped quote. The VIDEOS
    // entry points at home itself.
    tmp.write("home/.config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                             "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                             "XDG_MUSIC_DIR=\"" + music + "\"\n"
                                             "XDG_VIDEOS_DIR=\"$HOME/\"\n"
                                             "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                                             "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n");
    // Only some configured folders are created: Bilder is left missing, so PICTURES fails.
    for (const auto &d : {home + "/Schreibtisch", music, home + "/My \"Docs\"", home + "/.config/autostart",
                          tmp.str() + "/etc/xdg/autostart"})
        fs::create_directories(d);

    const std::vector<std::pair<std::string, std::pair<int, std::string>>> cases = {
        {"Internal:open_DESKTOP", {33, home + "/Schreibtisch"}},
        {"Internal:Open_MYMUSIC", {33, music}},
        {"Internal:Open_MYDOCUMENTS", {33, home + "/My \"Docs\""}},
        {"Internal:Open_MYPICTURES", {9, ""}}, // configured but missing
        {"Internal:Open_MYVIDEO", {9, ""}},    // set to the home folder: switched off
        {"Internal:Open_COMMON_TEMPLATES", {9, ""}}, // not configured
        {"Internal:Open_CDBURN_AREA", {9, ""}},      // no counterpart
        {"Internal:Open_PROFILE", {33, home}},
        {"Internal:Open_APPDATA", {33, home + "/.config"}},
        {"Internal:Open_ALTSTARTUP", {33, home + "/.config/autostart"}},
        {"Internal:Open_COMMON_STARTUP", {33, tmp.str() + "/etc/xdg/autostart"}},
        {"Internal:Open_LOCAL_APPDATA", {9, ""}}, // ~/.local/share does not exist yet
        {"Internal:open_RecycleBin", {33, "trash:///"}},
    };
    // Every case goes through the real lookup and shell, and open() clears the record each time.
    for (const auto &[name, expected] : cases) EXPECT_EQ(open(name), expected) << name;
}

TEST_F(KnownFoldersTest, DesktopWithoutUserDirsIsTheDesktopFolderOfHome)
{
    // Without user-dirs.dirs the desktop is HOME/Desktop, and it gives 9 until that folder exists.
    EXPECT_EQ(open("Internal:Open_DESKTOP"), (std::pair<int, std::string>{9, ""}));
    fs::create_directories(home + "/Desktop");
    EXPECT_EQ(open("Internal:Open_DESKTOP"), (std::pair<int, std::string>{33, home + "/Desktop"}));
}

TEST_F(KnownFoldersTest, AFileManagerThatFailsGivesNine)
{
    // Rewriting xdg-open to exit with status 4 makes the shell report failure, which becomes 9.
    tmp.write("bin/xdg-open", "#!/bin/sh\nexit 4\n", true);
    EXPECT_EQ(commands.ExecuteInternalCommand("Internal:Open_PROFILE"), 9);
}

TEST(SettingsToolOrder, RunningDesktopFirstThenTheRestInTableOrder)
{
    // Flattens each candidate to the program plus its arguments. An empty Arguments string adds no
    // trailing blank.
    auto programs = [](TSettingsTool t, const std::string &desktops) {
        std::vector<std::string> out;
        for (const auto &c : SettingsToolCandidates(t, desktops))
            out.push_back(std::string(c.Program) + (*c.Arguments ? std::string(" ") + c.Arguments : ""));
        return out;
    };
    // With no desktop named, table order applies and gnome-control-center comes first.
    const std::vector<std::string> any = programs(TSettingsTool::Display, "");
    ASSERT_GE(any.size(), 4u);
    EXPECT_EQ(any.front(), "gnome-control-center display");
    // XFCE and kde both match in spite of their different case.
    EXPECT_EQ(programs(TSettingsTool::Display, "XFCE").front(), "xfce4-display-settings");
    EXPECT_EQ(programs(TSettingsTool::Display, "kde").front(), "systemsettings kcm_kscreen");
    // A colon-separated list whose GNOME part matches keeps gnome-control-center in front.
    const auto ubuntu = programs(TSettingsTool::Display, "ubuntu:GNOME");
    EXPECT_EQ(ubuntu.front(), "gnome-control-center display");
    EXPECT_EQ(ubuntu.size(), any.size()) << "nothing is lost by the reordering";
    // The stand-alone programs keep their order behind the desktop's own.
    const auto xfce = programs(TSettingsTool::Display, "XFCE");
    // arandr must still come before lxrandr after the XFCE program is moved to the front.
    EXPECT_LT(std::find(xfce.begin(), xfce.end(), "arandr"), std::find(xfce.begin(), xfce.end(), "lxrandr"));
}

class SettingsToolsTest : public ::testing::Test {
protected:
    TempDir tmp;
    ScopedEnv env;
    std::string rec;
    TLinuxShell shell;
    // tools keeps a reference to shell, which is declared first and so is built first and
    // destroyed last.
    TDesktopSettingsTools tools{shell};
    TInternalCommands commands{TInternalPlatform{&shell, nullptr, &tools, nullptr, nullptr}};

    void SetUp() override
    {
        rec = tmp.str() + "/rec";
        fs::create_directories(rec);
        fs::create_directories(tmp.path() / "bin");
        env.set("PATH", tmp.str() + "/bin");
        // Unsetting XDG_CURRENT_DESKTOP means table order applies unless a test sets a desktop.
        env.unset("XDG_CURRENT_DESKTOP");
        env.set("XDG_DATA_HOME", tmp.str() + "/data"); // no desktop entries to fall back on
        env.set("XDG_DATA_DIRS", tmp.str() + "/data");
    }
    void install(const std::string &program) { WriteRecordingProgram(tmp, "bin/" + program, rec, program); }
    std::vector<std::string> argsOf(const std::string &program)
    {
        // The record may appear only after ExecuteInternalCommand returns. A record that never
        // appears reads as "(not started)".
        if (!WaitForFile(rec + "/" + program + ".args")) return {"(not started)"};
        auto lines = ReadLines(rec + "/" + program + ".args");
        lines.erase(lines.begin()); // the process id
        return lines;
    }
};

TEST_F(SettingsToolsTest, TheRunningDesktopsToolStartsFirst)
{
    install("gnome-control-center");
    install("xfce4-display-settings");
    install("arandr");
    env.set("XDG_CURRENT_DESKTOP", "XFCE");
    // Only the first candidate that starts runs: the XFCE program wins, and gnome and arandr leave
    // no record.
    EXPECT_EQ(commands.ExecuteInternalCommand("Internal:Open_Display"), 33);
    EXPECT_EQ(argsOf("xfce4-display-settings"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(rec + "/gnome-control-center.args"));
    EXPECT_FALSE(fs::exists(rec + "/arandr.args"));
}

TEST_F(SettingsToolsTest, OtherwiseTheFirstInstalledInTableOrder)
{
    install("arandr");
    install("gnome-control-center");
    env.set("XDG_CURRENT_DESKTOP", "KDE"); // none of KDE's own is installed
    EXPECT_EQ(commands.ExecuteInternalCommand("Internal:Open_Display"), 33);
    // gnome-control-center precedes arandr in table order and receives its display argument.
    EXPECT_EQ(argsOf("gnome-control-center"), std::vector<std::string>{"display"});
    EXPECT_FALSE(fs::exists(rec + "/arandr.args"));
}

TEST_F(SettingsToolsTest, AProgramThatCannotStartIsPassedOver)
{
    // gnome-logs exists but names an interpreter that does not exist, so it cannot start and the
    // next candidate runs.
    tmp.write("bin/gnome-logs", "#!/nonexistent/interpreter\n", true);
    install("ksystemlog");
    EXPECT_EQ(commands.ExecuteInternalCommand("Internal:Open_Event_Viewer"), 33);
    EXPECT_EQ(argsOf("ksystemlog"), std::vector<std::string>{});
}

TEST_F(SettingsToolsTest, NoneInstalledGivesNine)
{
    install("unrelated");
    // Only an unrelated program is on PATH, so no candidate exists and both commands give 9.
    EXPECT_EQ(commands.ExecuteInternalCommand("Internal:Open_cp"), 9);
    EXPECT_EQ(commands.ExecuteInternalCommand("Internal:Open_Services"), 9);
}
