// The settings-tool table and the program-start layer for real, reached through the
// internal-command executor, with stand-in tools recording their arguments.
#include "platform/settingstools/SettingsTools.h"
#include "common/TempDir.h"
#include "exec/InternalCommandCatalogue.h"
#include "platform/shell/LinuxShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The candidate list puts the running desktop's own program first and keeps the rest in table
// order, without dropping or duplicating any entry.
TEST(SettingsToolOrder, RunningDesktopFirstThenTheRestInTableOrder)
{
    // Each candidate becomes "program arguments". When Arguments is an empty C string, no trailing
    // space is added, so an entry with no arguments compares as just its program name.
    auto programs = [](TSettingsTool t, const std::string &desktops) {
        std::vector<std::string> out;
        for (const auto &c : SettingsToolCandidates(t, desktops))
            out.push_back(std::string(c.Program) + (*c.Arguments ? std::string(" ") + c.Arguments : ""));
        return out;
    };
    // With no desktop named, the plain table order shows, and it starts with gnome-control-center.
    const std::vector<std::string> any = programs(TSettingsTool::Display, "");
    ASSERT_GE(any.size(), 4u);
    EXPECT_EQ(any.front(), "gnome-control-center display");
    EXPECT_EQ(programs(TSettingsTool::Display, "XFCE").front(), "xfce4-display-settings");
    // Desktop names match in any letter case: "XFCE" and "kde" both select their desktop's entry.
    EXPECT_EQ(programs(TSettingsTool::Display, "kde").front(), "systemsettings kcm_kscreen");
    // A colon-separated desktop list still finds GNOME's entry. Equal sizes show the reordering
    // only moves entries.
    const auto ubuntu = programs(TSettingsTool::Display, "ubuntu:GNOME");
    EXPECT_EQ(ubuntu.front(), "gnome-control-center display");
    EXPECT_EQ(ubuntu.size(), any.size()) << "nothing is lost by the reordering";
    // The stand-alone programs keep their order behind the desktop's own.
    const auto xfce = programs(TSettingsTool::Display, "XFCE");
    // arandr and lxrandr belong to no desktop, so their relative order comes from the table alone.
    EXPECT_LT(std::find(xfce.begin(), xfce.end(), "arandr"), std::find(xfce.begin(), xfce.end(), "lxrandr"));
}

// Members are built in declaration order, and the later initialisers use earlier members. tools
// holds shell, and commands holds both, so moving a declaration above what it uses would hand over
// an object not yet constructed.
class SettingsToolsTest : public ::testing::Test {
protected:
    TempDir tmp;
    ScopedEnv env;
    std::string rec;
    TLinuxShell shell;
    TDesktopSettingsTools tools{shell};
    TInternalCommands commands{TInternalPlatform{&shell, nullptr, &tools, nullptr, nullptr}};

    void SetUp() override
    {
        rec = tmp.str() + "/rec";
        fs::create_directories(rec);
        fs::create_directories(tmp.path() / "bin");
        env.set("PATH", tmp.str() + "/bin");
        env.unset("XDG_CURRENT_DESKTOP");
        // Both XDG data settings point at an empty folder, so no desktop entries can be found.
        env.set("XDG_DATA_HOME", tmp.str() + "/data"); // no desktop entries to fall back on
        env.set("XDG_DATA_DIRS", tmp.str() + "/data");
    }
    void install(const std::string &program) { WriteRecordingProgram(tmp, "bin/" + program, rec, program); }
    std::vector<std::string> argsOf(const std::string &program)
    {
        // Programs start asynchronously, so this waits for the record. A missing record gives a
        // readable "(not started)" value, so a comparison fails with a clear message.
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
    // In these tests the executor answers 33 when a tool was started.
    EXPECT_EQ(commands.ExecuteInternalCommand("Internal:Open_Display"), 33);
    EXPECT_EQ(argsOf("xfce4-display-settings"), std::vector<std::string>{});
    // Once one candidate starts, the later ones are never launched.
    EXPECT_FALSE(fs::exists(rec + "/gnome-control-center.args"));
    EXPECT_FALSE(fs::exists(rec + "/arandr.args"));
}

TEST_F(SettingsToolsTest, OtherwiseTheFirstInstalledInTableOrder)
{
    install("arandr");
    install("gnome-control-center");
    // No KDE tool is installed, so the search falls back to table order, where
    // gnome-control-center comes before arandr.
    env.set("XDG_CURRENT_DESKTOP", "KDE"); // none of KDE's own is installed
    EXPECT_EQ(commands.ExecuteInternalCommand("Internal:Open_Display"), 33);
    EXPECT_EQ(argsOf("gnome-control-center"), std::vector<std::string>{"display"});
    EXPECT_FALSE(fs::exists(rec + "/arandr.args"));
}

TEST_F(SettingsToolsTest, AProgramThatCannotStartIsPassedOver)
{
    // This program exists but cannot be executed. The test relies on gnome-logs coming before
    // ksystemlog in the event-viewer list, so a failed start has to move on to the next candidate.
    tmp.write("bin/gnome-logs", "#!/nonexistent/interpreter\n", true);
    install("ksystemlog");
    EXPECT_EQ(commands.ExecuteInternalCommand("Internal:Open_Event_Viewer"), 33);
    EXPECT_EQ(argsOf("ksystemlog"), std::vector<std::string>{});
}

TEST_F(SettingsToolsTest, NoneInstalledGivesNine)
{
    // PATH is not empty here, yet neither command finds a tool of its own, and each answers 9.
    install("unrelated");
    EXPECT_EQ(commands.ExecuteInternalCommand("Internal:Open_cp"), 9);
    EXPECT_EQ(commands.ExecuteInternalCommand("Internal:Open_Services"), 9);
}

} // namespace
