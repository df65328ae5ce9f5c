// The user's taught samples on disk: keeping, bounds, forgetting, and reading past damaged
// files.
#include "ink/InkSampleStore.h"
#include "ink/InkML.h"
#include "ink/InkSampleMatcher.h"

#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A short stroke; `shift` makes inks that differ.
TInkStrokeList Ink(double shift = 0)
{
    TInkStroke s;
    for (int i = 0; i < 20; ++i) s.Points.push_back({i * 5.0 + shift, 10.0 + (i % 5) * 8.0, i * 10, -1.0f});
    return {s};
}

std::string Slurp(const std::string &path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(InkSampleStore, WordKeysAreSafeFolderNamesThatIgnoreLetterCase)
{
    const struct {
        const char *Word, *Key;
    } cases[] = {
        {"Mail", "mail"}, {"MAIL", "mail"}, {"notepad2", "notepad2"},     {"a/b", "a_2fb"},
        {"..", "_2e_2e"}, {"x_y", "x_5fy"}, {"caf\xc3\xa9", "caf_c3_a9"}, {"C++", "c_2b_2b"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TInkSampleStore::WordKey(c.Word), c.Key) << c.Word;
        // Every key reads back as the word in lower case.
        std::string lower = c.Word;
        for (char &ch : lower)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        EXPECT_EQ(TInkSampleStore::WordOfKey(c.Key), lower) << c.Key;
    }
    // Names that no word makes are no keys: upper case, escapes of plain letters, stray "_".
    for (const char *name : {"Mail", "_61", "a_", "a_2", "_zz", "", "a b"})
        EXPECT_EQ(TInkSampleStore::WordOfKey(name), "") << name;
    for (const std::string &bad : {std::string(), std::string("two words"), std::string("tab\there"),
                                   std::string(kMaxTaughtWordLength + 1, 'a')})
        EXPECT_THROW(TInkSampleStore::WordKey(bad), EInkSampleError) << bad;
}

TEST(InkSampleStore, KeepsSamplesPerWordWhateverTheCaseAndForgetsThem)
{
    TempDir dir;
    TInkSampleStore store(dir.str() + "/InkSamples");
    const auto kept = store.Keep("Mail", {Ink(0), Ink(1)});
    ASSERT_EQ(kept.size(), 2u);
    store.Keep("MAIL", {Ink(2)});
    store.Keep("calc", {Ink(3)});
    EXPECT_EQ(store.Words(), (std::vector<std::pair<std::string, int>>{{"calc", 1}, {"mail", 3}}));
    // What was kept reads back as the ink given.
    const auto read = store.Read("mail");
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].Path, kept[0]);
    EXPECT_DOUBLE_EQ(read[1].Strokes.front().Points.front().X, 1.0);

    EXPECT_EQ(store.Forget("mAiL"), 3);
    EXPECT_EQ(store.Forget("mail"), 0);
    EXPECT_EQ(store.Words(), (std::vector<std::pair<std::string, int>>{{"calc", 1}}));

    // Nothing half-kept: an ink without points keeps none of the call's inks.
    EXPECT_THROW(store.Keep("paint", {Ink(), TInkStrokeList{}}), EInkSampleError);
    EXPECT_TRUE(store.SampleFiles("paint").empty());
}

TEST(InkSampleStore, DropsTheOldestBeyondTheBoundsOfAWordAndOfTheStore)
{
    TempDir dir;
    TInkSampleStore store(dir.str());
    std::vector<std::string> kept;
    for (int i = 0; i < kMaxSamplesPerWord + 2; ++i) kept.push_back(store.Keep("paint", {Ink(i)}).front());
    const std::vector<std::string> expected(kept.begin() + 2, kept.end());
    EXPECT_EQ(store.SampleFiles("paint"), expected);

    // The whole store: samples of other words, older than everything, fill it to the
    // bound; the next sample kept drops the oldest of them, not the word's own.
    for (int i = 0; i < kMaxSamples - kMaxSamplesPerWord + 1; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "w%d/%016d.inkml", i / 50, i);
        dir.write(name, "");
    }
    store.Keep("paint", {Ink(99)});
    EXPECT_FALSE(fs::exists(dir.path() / "w0" / "0000000000000000.inkml"));
    EXPECT_TRUE(fs::exists(dir.path() / "w0" / "0000000000000001.inkml"));
    EXPECT_EQ(store.SampleFiles("paint").size(), static_cast<size_t>(kMaxSamplesPerWord));
}

TEST(InkSampleStore, DamagedSampleFilesAreSkippedWithAReportAndReadingGoesOn)
{
    TempDir dir;
    TInkSampleStore store(dir.str());
    const std::string good = store.Keep("mail", {Ink()}).front();
    const std::string text = Slurp(good);
    dir.write("mail/0000000000000001.inkml", text.substr(0, text.size() / 2));       // truncated
    dir.write("mail/0000000000000002.inkml", "<html><body>not ink</body></html>");   // foreign
    dir.write("mail/0000000000000003.inkml", std::string(kMaxSampleBytes + 1, ' ')); // too large
    dir.write("mail/0000000000000004.inkml", "\x89PNG\r\n\x1a\n\x00\x00garbage");    // binary
    dir.write("mail/notes.txt", "a file of another kind is left alone");
    dir.write("mail/.0000000000000005.inkml.tmp", "a write in progress");

    std::vector<std::string> skipped;
    const auto read = store.Read("mail", [&](const std::string &m) { skipped.push_back(m); });
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.front().Path, good);
    ASSERT_EQ(skipped.size(), 4u);
    for (const std::string &m : skipped) EXPECT_NE(m.find("0000000000000"), std::string::npos) << m;

    // The matcher reads the same folder without failing and with the good sample only.
    TTaughtInk taught(dir.str());
    int reports = 0;
    taught.Refresh([&](const std::string &) { ++reports; });
    EXPECT_EQ(reports, 4);
    EXPECT_EQ(taught.SampleCount(), 1u);
    EXPECT_EQ(taught.Nearest(Ink()).front().Word, "mail");
}

TEST(InkSampleStore, RemovesOnlyItsOwnSampleFiles)
{
    TempDir dir;
    TInkSampleStore store(dir.str() + "/store");
    const std::string kept = store.Keep("mail", {Ink()}).front();
    const std::string outside = dir.write("0000000000000001.inkml", "");
    EXPECT_FALSE(store.Remove(outside));
    EXPECT_FALSE(store.Remove(dir.str() + "/store/mail/../../0000000000000001.inkml"));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(store.Remove(kept));
    EXPECT_FALSE(store.Remove(kept));
    EXPECT_TRUE(store.Words().empty());
}

TEST(TaughtInk, ReadsAgainOnlyWhatChangedAndCountsSamplesKeptMeanwhile)
{
    TempDir dir;
    TInkSampleStore store(dir.str());
    TTaughtInk taught(dir.str());
    taught.Refresh();
    EXPECT_TRUE(taught.Nearest(Ink()).empty());

    store.Keep("mail", {Ink()});
    taught.Refresh();
    ASSERT_EQ(taught.WordCount(), 1u);
    const auto first = taught.Nearest(Ink());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NEAR(first.front().Distance, 0.0, 1e-9); // its own sample

    // Another process keeps a word and forgets one: the next refresh knows.
    TInkSampleStore(dir.str()).Keep("calc", {Ink(40)});
    TInkSampleStore(dir.str()).Forget("mail");
    taught.Refresh();
    const auto now = taught.Nearest(Ink());
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now.front().Word, "calc");
}

TEST(InkShape, DistanceIgnoresPlaceAndSizeButNotShape)
{
    const TInkStrokeList a = Ink();
    TInkStrokeList moved = a, bigger = a, other;
    for (auto &p : moved.front().Points) {
        p.X += 300;
        p.Y += 50;
    }
    for (auto &p : bigger.front().Points) {
        p.X *= 2;
        p.Y *= 2;
    }
    TInkStroke line;
    for (int i = 0; i < 20; ++i) line.Points.push_back({0.0, i * 5.0, i * 10, -1.0f});
    other.push_back(line);
    EXPECT_NEAR(ShapeDistance(InkShape(a), InkShape(moved)), 0.0, 1e-6);
    EXPECT_NEAR(ShapeDistance(InkShape(a), InkShape(bigger)), 0.0, 1e-6);
    EXPECT_GT(ShapeDistance(InkShape(a), InkShape(other)), 1.0);
    // Ink without extent has no shape and matches nothing.
    TInkStroke dot;
    dot.Points.push_back({5, 5, 0, -1.0f});
    EXPECT_TRUE(InkShape({dot}).Points.empty());
    EXPECT_FALSE(std::isfinite(ShapeDistance(InkShape({dot}), InkShape(a))));
}

} // namespace
