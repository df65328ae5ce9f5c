#include "settings/Options.h"

#include "base/InstalledData.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct OptionsTest : ::testing::Test {
    TempDir tmp;
    std::string file;
    fs::path oldCwd = fs::current_path();
    void SetUp() override
    {
        file = tmp.str() + "/Options.ini";
        fs::create_directories(tmp.path() / "cwd");
        fs::current_path(tmp.path() / "cwd");
    }
    void TearDown() override { fs::current_path(oldCwd); }

    TOptions load(const std::string &key, const std::string &value)
    {
        tmp.write("Options.ini", "[Options]\n" + key + "=" + value + "\n");
        TOptions o;
        EXPECT_TRUE(LoadOptions(o, file));
        return o;
    }
};

} // namespace

TEST_F(OptionsTest, DefaultsAndTheSavedDefaultFile)
{
    TOptions fresh;
    EXPECT_EQ(fresh.Delay, 0);
    EXPECT_FALSE(fresh.StayOnTop);
    EXPECT_TRUE(fresh.ErrorWaveFile.empty());

    TOptions o;
    ASSERT_TRUE(LoadOptions(o, file));
    EXPECT_EQ(o.Delay, 1000);
    EXPECT_EQ(o.Transparency, 10);
    EXPECT_EQ(o.GradientNumber, 0);
    EXPECT_EQ(o.ErrorWaveFile, "error.wav");
    EXPECT_TRUE(o.StayOnTop && o.PlaySound && o.MinimizeToTray && o.ConfirmOnExit && o.DirectlyExecute &&
                o.ResetTwipAfterCommand && o.EnableGradient);

    ASSERT_TRUE(SaveOptions(o, file));
    EXPECT_EQ(ReadFileText(file), "[Options]\n"
                                  "EnableGradient=1\n"
                                  "GradientNumber=0\n"
                                  "Delay=1000\n"
                                  "Transparency=10\n"
                                  "StayOnTop=1\n"
                                  "PlaySound=1\n"
                                  "ErrorWaveFile=error.wav\n"
                                  "MinimizeToTray=1\n"
                                  "ConfirmOnExit=1\n"
                                  "DirectlyExecute=1\n"
                                  "ResetTwipAfterCommand=1\n");
}

TEST_F(OptionsTest, ValuesOutsideTheirRangeAreReplaced)
{
    struct Case {
        const char *key, *value;
        int TOptions::*field;
        int expected;
    } cases[] = {
        {"Delay", "99", &TOptions::Delay, 1000},
        {"Delay", "100", &TOptions::Delay, 100},
        {"Delay", "50000", &TOptions::Delay, 50000},
        {"Delay", "50001", &TOptions::Delay, 1000},
        {"Delay", "abc", &TOptions::Delay, 1000},
        {"Delay", "0x3E8", &TOptions::Delay, 1000},
        {"Delay", "$1F4", &TOptions::Delay, 500},
        {"Delay", "x1F4", &TOptions::Delay, 500},
        {"Delay", " 0X1f4", &TOptions::Delay, 500},
        {"Delay", "", &TOptions::Delay, 1000},
        {"Transparency", "0", &TOptions::Transparency, 0},
        {"Transparency", "90", &TOptions::Transparency, 90},
        {"Transparency", "91", &TOptions::Transparency, 25},
        {"Transparency", "-1", &TOptions::Transparency, 25},
        {"Transparency", "x", &TOptions::Transparency, 10},
        {"GradientNumber", "7", &TOptions::GradientNumber, 7},
        {"GradientNumber", "8", &TOptions::GradientNumber, 0},
        {"GradientNumber", "-1", &TOptions::GradientNumber, -1},
        {"GradientNumber", "99999999999", &TOptions::GradientNumber, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(load(c.key, c.value).*(c.field), c.expected) << c.key << "=" << c.value;

    struct BoolCase {
        const char *value;
        bool expected;
    } bools[] = {{"2", true}, {"0", false}, {"yes", true}, {"-1", true}, {"0x0", false}};
    for (const auto &c : bools) {
        EXPECT_EQ(load("StayOnTop", c.value).StayOnTop, c.expected) << c.value;
        EXPECT_EQ(load("ResetTwipAfterCommand", c.value).ResetTwipAfterCommand, c.expected) << c.value;
    }
}

TEST_F(OptionsTest, GradientTable)
{
    const TGradientValueList &g = GradientValues();
    ASSERT_EQ(g.Count(), 8);
    EXPECT_EQ(g.GetItem(0)->Name, "Golden Yellow");
    EXPECT_EQ(g.GetItem(7)->Name, "Light Red");
    EXPECT_EQ(g.GetValue(4), 123);
    EXPECT_EQ(g.GetValue(7), 238);
    EXPECT_EQ(g.GetValue(8), 80);
    EXPECT_EQ(g.GetValue(-1), 80);
    EXPECT_EQ(g.GetItem(8), nullptr);
}

TEST_F(OptionsTest, ErrorSoundIsFoundHereThenInTheDataFolder)
{
    // The shipped sound is found when the current folder has none.
    EXPECT_EQ(ResolveErrorWaveFile("error.wav"), QvDataFile("error.wav"));
    EXPECT_TRUE(fs::is_regular_file(QvDataFile("error.wav")));
    tmp.write("cwd/error.wav", "RIFF");
    EXPECT_EQ(ResolveErrorWaveFile("error.wav"), tmp.str() + "/cwd/error.wav");

    const std::string own = tmp.write("sounds/beep.wav", "RIFF");
    EXPECT_EQ(load("ErrorWaveFile", own).ErrorWaveFile, own);
    EXPECT_EQ(load("ErrorWaveFile", tmp.str() + "/sounds/none.wav").ErrorWaveFile, "error.wav");
    EXPECT_EQ(load("ErrorWaveFile", tmp.str() + "/sounds").ErrorWaveFile, "error.wav"); // a folder
    EXPECT_EQ(ResolveErrorWaveFile("none.wav"), "");
}

TEST_F(OptionsTest, SavingKeepsThePlacementSectionAndFailsCleanly)
{
    tmp.write("Options.ini", "[FrmMainForm]\nLeft=10\n[Options]\nDelay=500\nExtra=kept\n");
    TOptions o;
    ASSERT_TRUE(LoadOptions(o, file));
    EXPECT_EQ(o.Delay, 500);
    o.Delay = 2000;
    o.StayOnTop = false;
    ASSERT_TRUE(SaveOptions(o, file));
    const std::string text = ReadFileText(file);
    EXPECT_EQ(text.substr(0, 38), "[FrmMainForm]\nLeft=10\n[Options]\nDelay=");
    EXPECT_NE(text.find("Delay=2000\nExtra=kept\nEnableGradient=1\n"), std::string::npos) << text;
    TOptions back;
    LoadOptions(back, file);
    EXPECT_EQ(back.Delay, 2000);
    EXPECT_FALSE(back.StayOnTop);

    // A file that cannot be read is neither trusted nor replaced.
    fs::create_directories(tmp.path() / "folder.ini");
    TOptions unread;
    EXPECT_FALSE(LoadOptions(unread, tmp.str() + "/folder.ini"));
    EXPECT_EQ(unread.Delay, 1000);
    EXPECT_FALSE(SaveOptions(o, tmp.str() + "/folder.ini"));
    EXPECT_FALSE(SaveOptions(o, tmp.str() + "/missing/folder/Options.ini"));
}

TEST_F(OptionsTest, OptionsFileOfTheUser)
{
    ScopedEnv env;
    env.set("HOME", tmp.str());
    env.set("XDG_CONFIG_HOME", tmp.str() + "/cfg");
    TOptions o;
    LoadOptions(o);
    o.Transparency = 40;
    ASSERT_TRUE(SaveOptions(o));
    EXPECT_NE(ReadFileText(tmp.str() + "/cfg/Quorvane/Options.ini").find("Transparency=40"), std::string::npos);
}

TEST_F(OptionsTest, AutostartEntry)
{
    ScopedEnv env;
    env.set("XDG_CONFIG_HOME", tmp.str() + "/cfg");
    const std::string entry = tmp.str() + "/cfg/autostart/Quorvane.desktop";
    EXPECT_FALSE(IsAutoStartEnabled("Quorvane"));
    EXPECT_TRUE(SetAutoStart("Quorvane", "/opt/quorvane/bin/quorvane", false)); // nothing to remove
    ASSERT_TRUE(SetAutoStart("Quorvane", "/opt/quorvane/bin/quorvane", true));
    EXPECT_EQ(ReadFileText(entry),
              "[Desktop Entry]\nType=Application\nName=Quorvane\nExec=/opt/quorvane/bin/quorvane\n");
    EXPECT_TRUE(IsAutoStartEnabled("Quorvane"));
    EXPECT_FALSE(IsAutoStartEnabled("Other"));

    ASSERT_TRUE(SetAutoStart("Quorvane", "/opt/my apps/100%/q\"x$", true));
    EXPECT_NE(ReadFileText(entry).find("Exec=\"/opt/my apps/100%%/q\\\\\"x\\\\$\"\n"), std::string::npos)
        << ReadFileText(entry);
    ASSERT_TRUE(SetAutoStart("Quorvane", "", false));
    EXPECT_FALSE(fs::exists(entry));

    struct Case {
        const char *content;
        bool on;
    } cases[] = {
        {"[Desktop Entry]\nExec=/bin/q\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=/bin/q\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=\nType=Application\n", false},
        {"[Desktop Entry]\nType=Application\n[Desktop Action x]\nExec=/bin/q\n", false},
    };
    for (const auto &c : cases) {
        tmp.write("cfg/autostart/Quorvane.desktop", c.content);
        EXPECT_EQ(IsAutoStartEnabled("Quorvane"), c.on) << c.content;
    }

    // A folder where the autostart folder should be: it cannot be opened.
    env.set("XDG_CONFIG_HOME", tmp.str() + "/blocked");
    tmp.write("blocked/autostart", "a file, not a folder");
    EXPECT_FALSE(SetAutoStart("Quorvane", "/bin/q", true));
    EXPECT_FALSE(IsAutoStartEnabled("Quorvane"));
}

TEST_F(OptionsTest, AutostartWriteFailureIsRaised)
{
    ScopedEnv env;
    env.set("XDG_CONFIG_HOME", tmp.str() + "/cfg");
    // The entry's name is taken by a folder that holds a file: it cannot be removed or replaced.
    tmp.write("cfg/autostart/Quorvane.desktop/inside", "x");
    EXPECT_THROW(SetAutoStart("Quorvane", "/bin/q", true), std::runtime_error);
    EXPECT_THROW(SetAutoStart("Quorvane", "/bin/q", false), std::runtime_error);
}
