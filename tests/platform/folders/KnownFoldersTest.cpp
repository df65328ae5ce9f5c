// The folder table and the program-start layer for real, reached through the
// internal-command executor, with a stand-in xdg-open recording what it was asked to open.
#include "platform/folders/KnownFolders.h"
#include "base/FailureReason.h"
#include "common/TempDir.h"
#include "exec/InternalCommandCatalogue.h"
#include "platform/shell/LinuxShell.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary home and an environment that is restored afterwards, with the
// real folder table wired into the internal-command executor.
class KnownFoldersTest : public ::testing::Test {
protected:
    TempDir tmp;
    ScopedEnv env;
    std::string home, rec;
    TLinuxShell shell;
    TXdgKnownFolders folders;
    // Only the shell and the folder table are given; the other three pointers are null, and the
    // cases here use only those two.
    TInternalCommands commands{TInternalPlatform{&shell, &folders, nullptr, nullptr, nullptr}};

    void SetUp() override
    {
        home = tmp.str() + "/home";
        rec = tmp.str() + "/rec";
        fs::create_directories(rec);
        fs::create_directories(home);
        // xdg-open is replaced by a program that records its arguments under rec, and PATH holds
        // nothing but tmp/bin, so this program is the one found.
        WriteRecordingProgram(tmp, "bin/xdg-open", rec, "xdg-open");
        env.set("PATH", tmp.str() + "/bin");
        env.set("HOME", home);
        // Every XDG base folder points into the temporary home or tmp/etc/xdg, so the cases do not
        // depend on the real home's folders.
        env.set("XDG_CONFIG_HOME", home + "/.config");
        env.set("XDG_DATA_HOME", home + "/.local/share");
        env.set("XDG_CACHE_HOME", home + "/cache");
        env.set("XDG_CONFIG_DIRS", tmp.str() + "/etc/xdg");
    }

    // The result and what the file manager was handed ("" when it was not started).
    std::pair<int, std::string> open(const std::string &name)
    {
        // The old record is removed first, so a command that never starts the file manager leaves
        // no file and yields the empty string.
        fs::remove(rec + "/xdg-open.args");
        const int r = commands.ExecuteInternalCommand(name);
        const auto lines = ReadLines(rec + "/xdg-open.args");
        // Only a record of exactly two lines counts, and its second line is the path handed over;
        // any other shape yields the empty string.
        return {r, lines.size() == 2 ? lines[1] : std::string()};
    }
};

TEST_F(KnownFoldersTest, FoldersOfUserDirsAndBaseDirectoriesOpenInTheFileManager)
{
    const std::string music = tmp.str() + "/elsewhere/Musik";
    // The file mixes the forms the reader must handle: $HOME expansion, an absolute path, a value
    // equal to the home folder, a folder that is missing, and backslash-escaped quotes.
    tmp.write("home/.config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                             "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                             "XDG_MUSIC_DIR=\"" +
                                                 music +
                                                 "\"\n"
                                                 "XDG_VIDEOS_DIR=\"$HOME/\"\n"
                                                 "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                                                 "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n");
    for (const auto &d : {home + "/Schreibtisch", music, home + "/My \"Docs\"", home + "/.config/autostart",
                          tmp.str() + "/etc/xdg/autostart"})
        fs::create_directories(d);

    // 33 means the file manager was started with the path; 9 means it was not started and the path
    // is empty.
    const std::vector<std::pair<std::string, std::pair<int, std::string>>> cases = {
        {"Internal:open_DESKTOP", {33, home + "/Schreibtisch"}},
        {"Internal:Open_MYMUSIC", {33, music}},
        {"Internal:Open_MYDOCUMENTS", {33, home + "/My \"Docs\""}},
        {"Internal:Open_MYPICTURES", {9, ""}},       // configured but missing
        {"Internal:Open_MYVIDEO", {9, ""}},          // set to the home folder: switched off
        {"Internal:Open_COMMON_TEMPLATES", {9, ""}}, // not configured
        {"Internal:Open_CDBURN_AREA", {9, ""}},      // no counterpart
        {"Internal:Open_PROFILE", {33, home}},
        {"Internal:Open_APPDATA", {33, home + "/.config"}},
        {"Internal:Open_ALTSTARTUP", {33, home + "/.config/autostart"}},
        {"Internal:Open_COMMON_STARTUP", {33, tmp.str() + "/etc/xdg/autostart"}},
        {"Internal:Open_LOCAL_APPDATA", {9, ""}}, // ~/.local/share does not exist yet
        {"Internal:open_RecycleBin", {33, "trash:///"}},
    };
    for (const auto &[name, expected] : cases) EXPECT_EQ(open(name), expected) << name;
}

TEST_F(KnownFoldersTest, DesktopWithoutUserDirsIsTheDesktopFolderOfHome)
{
    // With no user-dirs.dirs, the desktop falls back to $HOME/Desktop, which counts only once that
    // folder exists.
    EXPECT_EQ(open("Internal:Open_DESKTOP"), (std::pair<int, std::string>{9, ""}));
    fs::create_directories(home + "/Desktop");
    EXPECT_EQ(open("Internal:Open_DESKTOP"), (std::pair<int, std::string>{33, home + "/Desktop"}));
}

TEST_F(KnownFoldersTest, AFileManagerThatFailsGivesNine)
{
    // The recording program is overwritten by one that exits with 4, so a failing file manager
    // turns into 9 although the folder exists.
    tmp.write("bin/xdg-open", "#!/bin/sh\nexit 4\n", true);
    EXPECT_EQ(commands.ExecuteInternalCommand("Internal:Open_PROFILE"), 9);
}

} // namespace

TEST_F(KnownFoldersTest, AFolderThatCannotBeOpenedLeavesItsReason)
{
    struct Case {
        TKnownFolder folder;
        std::string reason;
    } cases[] = {
        {TKnownFolder::Desktop, "the folder " + home + "/Desktop does not exist"},
        {TKnownFolder::MyMusic, "no XDG_MUSIC_DIR folder is set in " + home + "/.config/user-dirs.dirs"},
        {TKnownFolder::CommonStartup, "none of the folders " + tmp.str() + "/etc/xdg/autostart exists"},
        {TKnownFolder::Cookies, "this folder has no counterpart on this system"},
    };
    for (const Case &c : cases) {
        // Taking the reason first clears any reason left by an earlier case, so each expectation
        // sees only the reason of its own Locate call.
        TakeFailureReason();
        // A folder that cannot be located comes back as an empty path, with its reason kept for
        // TakeFailureReason.
        EXPECT_EQ(folders.Locate(c.folder), "");
        EXPECT_EQ(TakeFailureReason(), c.reason);
    }
}
