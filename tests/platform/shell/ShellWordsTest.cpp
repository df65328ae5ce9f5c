/*
 * Checks that command lines are split by quotes and backslashes alone, with nothing expanded, and
 * that desktop-entry Exec lines are split and their field codes filled in from the entry and the
 * given parameters.
 */
#include "platform/shell/ShellWords.h"
#include "platform/shell/DesktopEntries.h"

#include <gtest/gtest.h>

using Words = std::vector<std::string>;

TEST(ShellWords, QuotingWithoutExpansion)
{
    // Shell operators and $( ) stay literal words. Inside double quotes a backslash escapes only
    // ", \, $ and `, so "\n" keeps both characters. An unterminated quote runs to the end of the
    // line.
    const std::vector<std::pair<std::string, Words>> cases = {
        {"", {}},
        {"  a   b ", {"a", "b"}},
        {R"("two words" 'single quoted')", {"two words", "single quoted"}},
        {R"(a"b c"d)", {"ab cd"}},
        {R"("esc \" \\ \$ \` \n")", {R"(esc " \ $ ` \n)"}},
        {R"(back\ slash \'q)", {"back slash", "'q"}},
        {"$(rm -rf ~) ; `id` | x && y", {"$(rm", "-rf", "~)", ";", "`id`", "|", "x", "&&", "y"}},
        {"\"\" ''", {"", ""}},
        {"\"unterminated rest", {"unterminated rest"}},
        {"'$HOME'", {"$HOME"}},
    };
    for (const auto &[in, want] : cases) EXPECT_EQ(SplitShellWords(in), want) << in;
}

TEST(DesktopExec, FieldCodesAndQuoting)
{
    TDesktopEntry e;
    e.Path = "/apps/x.desktop";
    e.Name = "X App";
    e.Icon = "xicon";
    e.Exec = SplitDesktopExec(R"(xprog "--title=%c" %i --pct=100%% %U --k=%k %d)");
    // Filled in: %c gives the Name inside its word, %i gives the two words --icon and the Icon, %%
    // gives one %, %U gives one word per parameter, %k gives the entry's Path, and %d yields
    // nothing.
    EXPECT_EQ(DesktopEntryCommand(e, {"p1", "p 2"}),
              (Words{"xprog", "--title=X App", "--icon", "xicon", "--pct=100%", "p1", "p 2", "--k=/apps/x.desktop"}));
    e.Exec = SplitDesktopExec("yprog --flag");
    // With no field code present, the parameters are appended at the end.
    EXPECT_EQ(DesktopEntryCommand(e, {"p"}), (Words{"yprog", "--flag", "p"}));
    // Double quotes are removed, while single quotes stay literal.
    EXPECT_EQ(SplitDesktopExec(R"("/opt/my app/run" 'x')"), (Words{"/opt/my app/run", "'x'"}));
}
