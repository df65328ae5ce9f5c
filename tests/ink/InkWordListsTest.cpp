// The word index's lookup of words near a reading, against a plain edit distance.
#include "ink/InkWordLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Levenshtein distance, the whole table, no shortcuts.
int PlainDistance(const std::string &a, const std::string &b)
{
    std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = static_cast<int>(i);
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    return d[a.size()][b.size()];
}

TEST(WordIndex, NearFindsEveryWordWithinReachAndNoOther)
{
    // Words over a few letters and digits, so that many lie within a few edits of each other.
    std::mt19937 rng(20261213);
    const std::string letters = "aeinrst0Q";
    auto randomWord = [&](size_t minLen, size_t maxLen) {
        std::string w(std::uniform_int_distribution<size_t>(minLen, maxLen)(rng), 'a');
        for (char &c : w) c = letters[std::uniform_int_distribution<size_t>(0, letters.size() - 1)(rng)];
        return w;
    };
    TWordIndex index;
    std::set<std::string> keys;
    for (int i = 0; i < 3000; ++i) {
        const std::string w = randomWord(1, 9);
        index.Add(w);
        keys.insert(LowerWord(w));
    }
    for (int q = 0; q < 200; ++q) {
        const std::string query = LowerWord(randomWord(1, 9));
        for (int maxDistance : {1, 2, 3}) {
            std::set<std::string> expected, found;
            for (const std::string &k : keys)
                if (PlainDistance(query, k) <= maxDistance) expected.insert(k);
            for (const TWordIndex::TEntry *e : index.Near(query, maxDistance)) found.insert(LowerWord(e->Word));
            ASSERT_EQ(found, expected) << query << " within " << maxDistance;
        }
    }
}

TEST(WordIndex, EditDistanceGivesUpBeyondItsLimit)
{
    struct Case {
        std::string a, b;
        int limit, expected;
    } cases[] = {
        {"kitten", "sitting", 3, 3}, {"kitten", "sitting", 2, 3}, {"", "abc", 5, 3},
        {"abc", "abc", 0, 0},        {"flaw", "lawn", 2, 2},      {"abcdef", "a", 2, 3},
    };
    for (const Case &c : cases) EXPECT_EQ(EditDistance(c.a, c.b, c.limit), c.expected) << c.a << " " << c.b;

    // Around the 64 characters that one machine word holds.
    std::mt19937 rng(7);
    for (size_t length : {63, 64, 65, 90}) {
        std::string a(length, 'a');
        for (char &ch : a) ch = static_cast<char>('a' + std::uniform_int_distribution<int>(0, 3)(rng));
        for (int trial = 0; trial < 20; ++trial) {
            std::string b = a;
            for (int edit = 0; edit < 3; ++edit) {
                const size_t at = std::uniform_int_distribution<size_t>(0, b.size() - 1)(rng);
                switch (edit) {
                case 0: b[at] = 'z'; break;
                case 1: b.erase(at, 1); break;
                default: b.insert(at, 1, 'y'); break;
                }
            }
            const int plain = PlainDistance(a, b);
            for (int limit : {1, 2, 3, 4})
                EXPECT_EQ(EditDistance(a, b, limit), plain <= limit ? plain : limit + 1)
                    << a << " " << b << " " << limit;
        }
    }
}

} // namespace

TEST(MajorityReading, TakesWhatMostReadingsAgreeOnElseTheFirst)
{
    const struct {
        std::vector<std::string> readings;
        std::string want;
    } cases[] = {
        {{"ahotdown", "shutdown", "shutdown"}, "shutdown"},
        {{"SHUTDOUNW", "Shutdown", "SHUTDOWN"}, "Shutdown"}, // letter case ignored, first spelling kept
        {{"rego", "regoot", "reboot"}, "rego"},              // no majority: the first
        {{"mail", "", ""}, ""},                              // agreeing on nothing is a majority too
        {{"ie", "le"}, "ie"},                                // a tie is no majority
        {{"word"}, "word"},
        {{}, ""},
    };
    for (const auto &c : cases) EXPECT_EQ(MajorityReading(c.readings), c.want) << ::testing::PrintToString(c.readings);
}
