// The shipped engines on real ink: samples of the development set and generated ink.
#include "ink/InkML.h"
#include "ink/InkSampleStore.h"
#include "ink/TInk.h"
#include "ink/TInkRecognizers.h"
#include "inkwindow/CommandWordLists.h"

#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const std::string kDir = QV_TEST_DATA_DIR "/ink";

TInkRecognizers &Recognizers()
{
    static TInkRecognizers r;
    return r;
}

TEST(InkRecognitionTest, SamplesAreReadAsTheirWords)
{
    TInkRecognizers &r = Recognizers();
    ASSERT_EQ(r.Count(), 2) << "Tesseract, its English data or the trajectory weights are missing";
    EXPECT_EQ(r.Names(), (std::vector<std::string>{"default", "tesseract", "trajectory"}));
    std::ifstream labels(kDir + "/labels.tsv");
    std::string line;
    std::getline(labels, line);
    int n = 0;
    while (std::getline(labels, line)) {
        std::istringstream cols(line);
        std::string file, word;
        std::getline(cols, file, '\t');
        std::getline(cols, word, '\t');
        // Through the ink object, as the windows read it (command dispatch lists).
        TInk ink(&r);
        ink.SetWordLists(CommandDispatchWordLists());
        for (const auto &s : ReadInkMLFile(kDir + "/" + file)) ink.AddStroke(s);
        EXPECT_EQ(LowerWord(ink.Strokes().Recognize()), LowerWord(word)) << file;
        ++n;
    }
    EXPECT_GE(n, 9);
}

TEST(InkRecognitionTest, AWordMisreadUntaughtIsReadAfterThreeSamplesOfTheSameHand)
{
    // One writer's hand (tools/inkmodel/make_taught_fixture.py): "calc", "call" and
    // "shutdown", six times each.
    TInkRecognizers &r = Recognizers();
    ASSERT_EQ(r.Count(), 2);
    const TWordLists dispatch = CommandDispatchWordLists();
    auto ink = [](const std::string &word, int n) {
        return ReadInkMLFile(kDir + "/taught/" + word + "-" + std::to_string(n) + ".inkml");
    };
    auto read = [&](const std::string &word, int n) { return LowerWord(r.Recognize(ink(word, n), dispatch)); };
    for (int n = 4; n <= 6; ++n) EXPECT_NE(read("calc", n), "calc") << "untaught calc-" << n;

    TempDir dir;
    TInkSampleStore store(dir.str());
    store.Keep("calc", {ink("calc", 1), ink("calc", 2), ink("calc", 3)});
    store.Keep("Shutdown", {ink("shutdown", 1), ink("shutdown", 2), ink("shutdown", 3)});
    r.UseSamples(dir.str());
    for (int n = 4; n <= 6; ++n) EXPECT_EQ(read("calc", n), "calc") << "calc-" << n;
    // The same hand's "call", never taught and as near to "calc" as words come, stays
    // "call" (one of them lies nearer to a sample of "calc" than some "calc" do).
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(read("call", n), "call") << "call-" << n;
    // Samples alone never make a session-ending word, not even of the very ink taught.
    for (int n = 1; n <= 6; ++n) EXPECT_NE(read("shutdown", n), "shutdown") << "shutdown-" << n;
    r.UseSamples("");
}

TEST(InkRecognitionTest, RobotAndReportNeverBecomeReboot)
{
    TInkRecognizers &r = Recognizers();
    ASSERT_GT(r.Count(), 0);
    const TWordLists dispatch = CommandDispatchWordLists();
    int n = 0;
    for (const auto &e : std::filesystem::directory_iterator(kDir + "/safety")) {
        const TInkStrokeList ink = ReadInkMLFile(e.path().string());
        for (const std::string name : {"default", "tesseract", "trajectory"}) {
            const std::string text = LowerWord(r.Recognize(ink, dispatch, name));
            EXPECT_NE(text, "reboot") << e.path();
            EXPECT_NE(text, "shutdown") << e.path();
        }
        ++n;
    }
    EXPECT_EQ(n, 8);
    // Real "reboot" ink still reads as the command.
    EXPECT_EQ(LowerWord(r.Recognize(ReadInkMLFile(kDir + "/s0097.inkml"), dispatch)), "reboot");
}

// Ink that is no word (a zigzag, a spiral, a scrawl, hatching, a crossing, loops, a line,
// dots) reads as nothing: no program starts for a scribble or a stray mark.
TEST(InkRecognitionTest, ScribblesAndShapesAreNoWord)
{
    TInkRecognizers &r = Recognizers();
    ASSERT_EQ(r.Count(), 2);
    const TWordLists dispatch = CommandDispatchWordLists();
    int n = 0;
    for (const auto &e : std::filesystem::directory_iterator(kDir + "/nonword")) {
        EXPECT_EQ(r.Recognize(ReadInkMLFile(e.path().string()), dispatch), "") << e.path();
        ++n;
    }
    EXPECT_EQ(n, 8);
}

TEST(InkRecognitionTest, TextInputDoesNotPullOntoCommandWords)
{
    TInkRecognizers &r = Recognizers();
    ASSERT_GT(r.Count(), 0);
    // "pdf" is a command word, not a common word: text input keeps what the ink says.
    TInk ink(&r);
    ink.SetWordLists(TextInputWordLists());
    for (const auto &s : ReadInkMLFile(kDir + "/s0004.inkml")) ink.AddStroke(s);
    EXPECT_EQ(LowerWord(ink.Strokes().Recognize()), "paint");
    TInkStrokeList tap(1);
    tap[0].Points = {{100, 50, 0}, {100, 51, 8}};
    EXPECT_EQ(r.Recognize(tap, CommandDispatchWordLists()), ".");
}

} // namespace
