// The texts that tell a viewer why a word failed.
#include "diag/TraceTexts.h"

#include "exec/LaunchThread.h"

#include <gtest/gtest.h>

namespace {

TEST(TraceTextsTest, Reasons)
{
    // Known codes give a description followed by the number in brackets; unknown ones, negatives
    // included, give just "result N".
    EXPECT_EQ(StartResultReason(2), "file not found (result 2)");
    EXPECT_EQ(StartResultReason(31), "no application associated with the given filename extension (result 31)");
    EXPECT_EQ(StartResultReason(1234), "result 1234");
    EXPECT_EQ(StartResultReason(-1), "result -1");
    EXPECT_EQ(CommandFailureTrace("mail", false, "WinMail: access denied"),
              "Command : mail - Failed - WinMail: access denied");
    // The word is kept as given, spaces included.
    EXPECT_EQ(CommandFailureTrace(" zzz ", true, "why"), "Command :  zzz  - Not Found - why");
    // An empty reason leaves off the trailing " - " and its part.
    EXPECT_EQ(CommandFailureTrace("zzz", true, ""), "Command : zzz - Not Found");
}

TEST(TraceTextsTest, OutcomeOfAnEndedLaunch)
{
    // A success gives an empty text whatever the code. The kStartNotFound reason depends on
    // DirectlyExecute, and a failure with kStartActionRan means the script failed.
    struct Case {
        bool succeeded;
        std::int32_t code;
        bool directlyExecute;
        std::string expected;
    } cases[] = {
        {true, 42, true, ""},
        {true, kStartActionRan, true, ""},
        {false, kStartNotFound, true,
         "Command : Mial - Not Found - no shortcut or built-in word matches it, and the desktop has nothing of that "
         "name to open"},
        {false, kStartNotFound, false,
         "Command : Mial - Not Found - no shortcut or built-in word matches it (words that match nothing are not "
         "offered to the desktop)"},
        {false, 2, true, "Command : Mial - Failed - file not found (result 2)"},
        {false, 9, true, "Command : Mial - Failed - failed Execution (result 9)"},
        {false, kStartActionRan, true, "Command : Mial - Failed - the script failed"},
    };
    for (const auto &c : cases) {
        // Each case makes a launch for the word "Mial" and sets its three outcome fields before
        // the trace is built.
        TLaunchThread t("Mial", {}, TLaunchServices{});
        t.Succeeded = c.succeeded;
        t.ResultCode = c.code;
        t.DirectlyExecute = c.directlyExecute;
        EXPECT_EQ(CommandOutcomeTrace(t), c.expected) << c.code;
    }
}

} // namespace
