#include "settings/CommonPath.h"

#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
struct PathsTest : ::testing::Test {
    TempDir tmp;
    ScopedEnv env;
    void SetUp() override
    {
        env.set("HOME", tmp.str() + "/home");
        env.set("XDG_CONFIG_HOME", tmp.str() + "/cfg");
    }
    void userDirs(const std::string &line) { tmp.write("cfg/user-dirs.dirs", "# written by xdg-user-dirs-update\n" + line + "\n"); }
};
} // namespace

TEST_F(PathsTest, DocumentsFolderFromUserDirs)
{
    struct Case {
        std::string line, expected;
    } cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"", tmp.str() + "/home/Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"", tmp.str() + "/cfg"}, // switched off
        {"XDG_DOCUMENTS_DIR=\"$HOME\"", tmp.str() + "/cfg"},
        {"XDG_DOCUMENTS_DIR=\"" + tmp.str() + "/abs\"", tmp.str() + "/abs"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"", tmp.str() + "/cfg"}, // no documents line
        {"XDG_DOCUMENTS_DIR=\"\"", tmp.str() + "/cfg"},
        {"XDG_DOCUMENTS_DIR=\"relative/dir\"", tmp.str() + "/cfg"},
    };
    for (const auto &c : cases) {
        userDirs(c.line);
        EXPECT_EQ(GetDataFolder(), c.expected) << c.line;
    }
    fs::remove(tmp.path() / "cfg/user-dirs.dirs");
    EXPECT_EQ(GetDataFolder(), tmp.str() + "/cfg");
    env.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(GetDataFolder(), tmp.str() + "/home/.config");
}

TEST_F(PathsTest, FilePathsCreateTheirFolderOnly)
{
    userDirs("XDG_DOCUMENTS_DIR=\"" + tmp.str() + "/docs/\"");
    EXPECT_EQ(ProfilesFilePath(), tmp.str() + "/docs/Quorvane/Profiles.plist"); // no second slash
    EXPECT_TRUE(fs::is_directory(tmp.path() / "docs/Quorvane"));
    EXPECT_FALSE(fs::exists(tmp.path() / "docs/Quorvane/Profiles.plist"));

    userDirs("XDG_DOCUMENTS_DIR=\"$HOME/Docs/Deep\"");
    EXPECT_EQ(OptionsFilePath(), tmp.str() + "/home/Docs/Deep/Quorvane/Options.ini");
    EXPECT_TRUE(fs::is_directory(tmp.path() / "home/Docs/Deep/Quorvane"));
    EXPECT_FALSE(fs::exists(tmp.path() / "home/Docs/Deep/Quorvane/Options.ini"));
}
