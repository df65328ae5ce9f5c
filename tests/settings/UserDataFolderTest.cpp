#include "settings/UserDataFolder.h"

#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
struct UserDataFolderTest : ::testing::Test {
    TempDir tmp;
    ScopedEnv env;
    void SetUp() override
    {
        env.set("HOME", tmp.str() + "/home");
        env.set("XDG_CONFIG_HOME", tmp.str() + "/cfg");
    }
    void userDirs(const std::string &line)
    {
        tmp.write("cfg/user-dirs.dirs", "# written by xdg-user-dirs-update\n" + line + "\n");
    }
};
} // namespace

TEST_F(UserDataFolderTest, DocumentsFolderFromUserDirs)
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
        EXPECT_EQ(UserDataFolder(), c.expected) << c.line;
    }
    fs::remove(tmp.path() / "cfg/user-dirs.dirs");
    EXPECT_EQ(UserDataFolder(), tmp.str() + "/cfg");
    env.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(UserDataFolder(), tmp.str() + "/home/.config");
}

TEST_F(UserDataFolderTest, FilePathsCreateTheirFolderOnly)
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

TEST_F(UserDataFolderTest, ADocumentsFolderThatAppearsLaterDoesNotHideTheFilesInUse)
{
    // The files live in the configuration folder; then a desktop writes user-dirs.dirs.
    tmp.write("cfg/Quorvane/Profiles.plist", "[{A}]\nHeaderName=garden\n");
    userDirs("XDG_DOCUMENTS_DIR=\"$HOME/Documents\"");
    const std::string docs = tmp.str() + "/home/Documents", cfg = tmp.str() + "/cfg";
    struct Case {
        const char *docsFile; // written below the documents folder's Quorvane folder, or none
        std::string expected;
    } cases[] = {
        {nullptr, cfg},                 // an empty documents folder does not take over
        {"Quorvane/Options.ini", docs}, // the documents folder holds data: it wins
        {"Quorvane/Profiles.plist", docs},
    };
    for (const auto &c : cases) {
        fs::remove_all(docs);
        fs::create_directories(docs + "/Quorvane");
        if (c.docsFile) tmp.write(std::string("home/Documents/") + c.docsFile, "[Options]\n");
        EXPECT_EQ(UserDataFolder(), c.expected) << (c.docsFile ? c.docsFile : "no file");
    }
    fs::remove_all(docs);
    EXPECT_EQ(ProfilesFilePath(), cfg + "/Quorvane/Profiles.plist");
    EXPECT_FALSE(fs::exists(docs + "/Quorvane")) << "nothing is created in the folder not chosen";
    // The options file alone also keeps the configuration folder in use.
    fs::remove(cfg + "/Quorvane/Profiles.plist");
    tmp.write("cfg/Quorvane/Options.ini", "[Options]\n");
    EXPECT_EQ(UserDataFolder(), cfg);
    // Nothing anywhere: the documents folder, as always.
    fs::remove(cfg + "/Quorvane/Options.ini");
    EXPECT_EQ(UserDataFolder(), docs);
}
