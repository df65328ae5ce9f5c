#include "base/StartResults.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(StartResult, SuccessFlagAndMessages)
{
    std::string m = "unchanged";
    EXPECT_TRUE(StartResultText(42, m));
    EXPECT_EQ(m, "unchanged");
    EXPECT_TRUE(StartResultText(33, m));
    EXPECT_FALSE(StartResultText(32, m));
    EXPECT_EQ(m, "dynamic-link library not found");
    EXPECT_FALSE(StartResultText(0, m));
    EXPECT_TRUE(StartResultText(-1, m)); // compared unsigned
    const std::vector<std::pair<int, std::string>> texts = {
        {2, "file not found"},
        {3, "path not found"},
        {5, "access denied"},
        {8, "not enough memory"},
        {9, "failed Execution"},
        {26, "sharing violation"},
        {27, "filename association incomplete or invalid"},
        {28, "DDE request timed out"},
        {29, "DDE transaction failed"},
        {30, "DDE busy"},
        {31, "no application associated with the given filename extension"},
    };
    for (const auto &[code, text] : texts) {
        std::string msg;
        EXPECT_FALSE(StartResultText(code, msg));
        EXPECT_EQ(msg, text);
    }
}

} // namespace
