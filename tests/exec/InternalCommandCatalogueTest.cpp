/*
 * Checks the internal-command catalogue against fixed expectations and drives TInternalCommands
 * through shared recording doubles of its platform pieces. The catalogue tests read the static
 * table directly: the category order and sizes, case-insensitive uniqueness of all 73 names, and
 * sample entries. The vocabulary test cross-checks each "Internal:" alternative of the built-in
 * commands against FindInternalCommand. The fixture tests feed names to ExecuteInternalCommand and
 * then inspect what each double was asked, so one case list checks both the returned results and
 * the order of platform calls.
 */
#include "exec/InternalCommandCatalogue.h"
#include "base/StrUtil.h"
#include "common/Doubles.h"
#include "common/TempDir.h"
#include "inkwindow/BuiltInCommands.h"
#include "platform/settingstools/SettingsTools.h"
#include "store/Shortcut.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The doubles are declared before commands, so they are built first and destroyed last;
// TInternalPlatform holds only their addresses, so they must outlive it.
class InternalCommandsTest : public ::testing::Test {
protected:
    TShellDouble shell;
    TKnownFoldersDouble folders;
    TSettingsToolsDouble tools;
    TTrashBinDouble trash;
    TSessionEndDouble session;
    TInternalCommands commands{TInternalPlatform{&shell, &folders, &tools, &trash, &session}};

    int run(const std::string &name) { return commands.ExecuteInternalCommand(name); }
};

} // namespace

TEST(InternalCatalogue, FiveCategoriesOfSeventyThreeCommandsInOrder)
{
    const auto &cat = InternalCommandCatalogue();
    // ASSERT rather than EXPECT: the loop indexes expected by catalogue position, so a wrong
    // category count would read past the five expected entries.
    ASSERT_EQ(cat.size(), 5u);
    const std::vector<std::pair<std::string, size_t>> expected = {{"Special Folders", 38},
                                                                  {"System Commands", 7},
                                                                  {"Control Panel Items", 16},
                                                                  {"Admin Tools", 7},
                                                                  {"Quorvane Operations", 5}};
    std::set<std::string> names;
    size_t total = 0;
    for (size_t i = 0; i < cat.size(); ++i) {
        EXPECT_EQ(cat[i].Text, expected[i].first);
        EXPECT_EQ(cat[i].Commands.size(), expected[i].second) << cat[i].Text;
        // Names are upper-cased before insertion, so two entries that differ only in case collapse
        // into one and drop names.size() below 73.
        for (const auto &e : cat[i].Commands) names.insert(UpperAscii(e.Name));
        total += cat[i].Commands.size();
    }
    EXPECT_EQ(total, 73u);
    EXPECT_EQ(names.size(), 73u) << "names must be unique regardless of case";

    // First, last and the odd spellings of each category.
    auto at = [&](size_t c, size_t i) { return std::string(cat[c].Commands[i].Name) + "|" + cat[c].Commands[i].Text; };
    // Each check joins name and display text with a bar. Index 37 is the last of the 38 folders,
    // so this also pins the end of the first category.
    EXPECT_EQ(at(0, 0), "Internal:Open_DESKTOP|Open Desktop");
    // The doubled blank here and the doubled letter below are part of the expected display text,
    // so any respelling in the table fails these checks.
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
    // Counts every bar-separated alternative of every built-in command that starts with the
    // prefix. The total must be exactly 14.
    int internalWords = 0;
    for (int i = 0; i < BuiltInCommands()->Count(); ++i) {
        for (const auto &alt : SplitByChar(BuiltInCommands()->Items(i)->ProgramName, '|')) {
            if (!StartsWithTextAscii(alt, "Internal:")) continue;
            ++internalWords;
            const TInternalCommandEntry *e = FindInternalCommand(alt);
            ASSERT_NE(e, nullptr) << alt;
            // Vocabulary words must map to platform actions, never to the application's own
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
                // An empty desktop list asks for candidates with no running desktop preferred.
                // Each StartTool entry must still get at least one program.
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
    // All cases share one fixture, so the doubles accumulate calls across the whole list.
    for (const auto &c : cases) EXPECT_EQ(run(c.name), c.result) << '"' << c.name << '"';
    // Desktop twice, then RecycleBin. Surrounding blanks, tab and CR/LF are trimmed and case is
    // ignored. A blank after the colon, a missing prefix, an empty name and app operations never
    // reach the folder lookup.
    EXPECT_EQ(folders.Asked,
              (std::vector<TKnownFolder>{TKnownFolder::Desktop, TKnownFolder::Desktop, TKnownFolder::RecycleBin}));
    EXPECT_EQ(shell.Calls.size(), 3u);
    EXPECT_TRUE(tools.Started.empty());
    // A name that does not match yields 0 without touching any platform piece.
    EXPECT_TRUE(session.Ended.empty());
}

TEST(IsAppOperationTest, OnlyTheApplicationsOwnOperations)
{
    EXPECT_TRUE(IsAppOperation("Internal:Quorvane_Options"));
    // Matching trims and folds case, then accepts any tail after the application's underscore
    // prefix, even a tail containing a blank. The bare word without the underscore tail, and a
    // name lacking the Internal: prefix, are rejected.
    EXPECT_TRUE(IsAppOperation(" internal:quorvane_anything"));
    EXPECT_TRUE(IsAppOperation("Internal:Quorvane_Add_Last_Failed Shortcut"));
    EXPECT_FALSE(IsAppOperation("Internal:Open_cp"));
    EXPECT_FALSE(IsAppOperation("Internal:Quorvane"));
    EXPECT_FALSE(IsAppOperation("Quorvane_Options"));
}

TEST_F(InternalCommandsTest, EachKindOfCommandReachesItsPlatformPiece)
{
    // shutdown and poweroff both end the session as PowerOff; the recorded list keeps call order.
    EXPECT_EQ(run("Internal:shutdown"), 33);
    EXPECT_EQ(run("Internal:poweroff"), 33);
    EXPECT_EQ(run("Internal:reboot"), 33);
    EXPECT_EQ(run("Internal:logout"), 33);
    EXPECT_EQ(session.Ended, (std::vector<TSessionEnd>{TSessionEnd::PowerOff, TSessionEnd::PowerOff,
                                                       TSessionEnd::Reboot, TSessionEnd::Logout}));

    EXPECT_EQ(run("Internal:clean_RecycleBin"), 33);
    EXPECT_EQ(trash.Emptied, 1);

    // Each settings entry maps to one TSettingsTool. Open_Hardware reaches Accessibility, as the
    // recorded list shows.
    EXPECT_EQ(run("Internal:Open_cp"), 33);
    EXPECT_EQ(run("Internal:Open_CONNECTIONS"), 33);
    EXPECT_EQ(run("Internal:Open_Hardware"), 33);
    EXPECT_EQ(run("Internal:Power_Settings"), 33);
    EXPECT_EQ(run("Internal:Open_Computer_Management"), 33);
    EXPECT_EQ(tools.Started, (std::vector<TSettingsTool>{TSettingsTool::ControlPanel, TSettingsTool::NetworkConnections,
                                                         TSettingsTool::Accessibility, TSettingsTool::Power,
                                                         TSettingsTool::ComputerManagement}));

    // A folder command hands the path answered by the folders double to the shell as its only
    // target.
    EXPECT_EQ(run("Internal:Open_MYMUSIC"), 33);
    EXPECT_EQ(shell.Targets(), std::vector<std::string>{"/somewhere"});
}

TEST_F(InternalCommandsTest, FailuresGiveNine)
{
    // An empty folder answer fails with 9 before the shell is ever asked.
    folders.Answer.clear();
    EXPECT_EQ(run("Internal:Open_CDBURN_AREA"), 9);
    EXPECT_TRUE(shell.Calls.empty()) << "nothing to open";
    folders.Answer = "/somewhere";
    // Answers stay changed for the rest of the test, so each later step switches only the piece it
    // checks.
    shell.Answer = kStartNoAssociation;
    EXPECT_EQ(run("Internal:Open_PROFILE"), 9);

    // Each platform piece that answers false turns the result into 9.
    tools.Answer = false;
    EXPECT_EQ(run("Internal:Open_Display"), 9);
    trash.Answer = false;
    EXPECT_EQ(run("Internal:clean_RecycleBin"), 9);
    session.Answer = false;
    EXPECT_EQ(run("Internal:reboot"), 9);
    session.Fail = true;
    EXPECT_EQ(run("Internal:logout"), 9) << "an exception from the platform is a failure, not an escape";
}
