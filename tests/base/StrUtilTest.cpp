#include "base/StrUtil.h"

#include <gtest/gtest.h>

using Pieces = std::vector<std::string>;

TEST(StrUtil, SplitByCharStopsAtFirstEmptyPiece)
{
    const std::vector<std::pair<std::string, Pieces>> cases = {
        {"outlook|WinMail|oexpress", {"outlook", "WinMail", "oexpress"}},
        {"a||b", {"a"}},
        {"|a", {}},
        {"a|", {"a"}},
        {" | ", {" ", " "}}, // pieces are not trimmed
        {"", {}},
        {"single", {"single"}},
    };
    for (const auto &[in, want] : cases) EXPECT_EQ(SplitByChar(in, '|'), want) << in;
}

TEST(StrUtil, SplitLinesAtAnyLineBreak)
{
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (Pieces{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\r\n"), (Pieces{"a"}));
    EXPECT_EQ(SplitLines("a\r\n\r\n"), (Pieces{"a", ""}));
    EXPECT_EQ(SplitLines(""), Pieces{});
}

TEST(StrUtil, TrimAndCaseTouchOnlyControlsAndAscii)
{
    EXPECT_EQ(Trim("\t\r\n paint \x01"), "paint");
    EXPECT_EQ(UpperAscii("mail é"), "MAIL é");
    EXPECT_TRUE(SameTextAscii("Internal:OPEN", "internal:open"));
    EXPECT_EQ(ReplaceAllText("open_OPEN", "open", "Open "), "Open _Open ");
}
