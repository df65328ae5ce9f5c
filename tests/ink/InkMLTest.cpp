#include "ink/InkML.h"

#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(InkMLTest, RoundTripKeepsStrokesTimesAndPressure)
{
    TInkStrokeList strokes(2);
    strokes[0].Points = {{10, 20, 0, 0.25f}, {11.5, 22.25, 10, 0.5f}, {13, 25, 20, 1.0f}};
    strokes[1].Points = {{40, 41, 150, 0.75f}};
    TempDir tmp;
    const std::string path = tmp.str() + "/a.inkml";
    WriteInkMLFile(path, strokes, 400, 120);
    const TInkStrokeList back = ReadInkMLFile(path);
    ASSERT_EQ(back.size(), 2u);
    for (size_t s = 0; s < strokes.size(); ++s) {
        ASSERT_EQ(back[s].Points.size(), strokes[s].Points.size());
        for (size_t i = 0; i < strokes[s].Points.size(); ++i) {
            EXPECT_NEAR(back[s].Points[i].X, strokes[s].Points[i].X, 0.01);
            EXPECT_NEAR(back[s].Points[i].Y, strokes[s].Points[i].Y, 0.01);
            EXPECT_EQ(back[s].Points[i].T, strokes[s].Points[i].T);
            EXPECT_NEAR(back[s].Points[i].Pressure, strokes[s].Points[i].Pressure, 0.01);
        }
    }
    // Without pressure the file has three channels and reads back without pressure.
    strokes[0].Points = {{1, 2, 3}, {4, 5, 6}};
    strokes.resize(1);
    const std::string text = InkMLText(strokes);
    EXPECT_EQ(text.find("name=\"F\""), std::string::npos);
    const TInkStrokeList plain = ParseInkML(text, "x");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].Points[1].T, 6);
    EXPECT_LT(plain[0].Points[1].Pressure, 0);
}

TEST(InkMLTest, ReadsTheSampleFiles)
{
    const std::string dir = QV_TEST_DATA_DIR "/ink";
    int files = 0;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir)) {
        if (e.path().extension() != ".inkml") continue;
        ++files;
        const TInkStrokeList strokes = ReadInkMLFile(e.path().string());
        ASSERT_FALSE(strokes.empty()) << e.path();
        for (const auto &s : strokes) {
            ASSERT_FALSE(s.Points.empty()) << e.path();
            for (size_t i = 1; i < s.Points.size(); ++i) EXPECT_GE(s.Points[i].T, s.Points[i - 1].T) << e.path();
        }
    }
    EXPECT_GE(files, 9);
    // s0004: the first trace of the development sample "paint".
    const TInkStrokeList paint = ReadInkMLFile(dir + "/s0004.inkml");
    EXPECT_EQ(paint[0].Points[0].T, 0);
}

TEST(InkMLTest, MalformedFilesAreRejectedWithTheirLine)
{
    const std::string head = "<?xml version=\"1.0\"?>\n<ink xmlns=\"http://www.w3.org/2003/InkML\">\n";
    struct Case {
        std::string text;
        int line;
        std::string problem;
    } cases[] = {
        {"", 1, "no <ink> element"},
        {"<?xml version=\"1.0\"?>\n<svg/>\n", 2, "root element is <svg>"},
        {"<?xml version=\"1.0\"?>\n<ink>\n</ink>\n", 2, "not in the InkML namespace"},
        {head + "<trace>1 2 3, 4 5</trace>\n</ink>\n", 3, "has 2 values, expected 3"},
        {head + "\n<trace>1 2 3, 4 x 6</trace>\n</ink>\n", 4, "\"x\" is not a number"},
        {head + "<trace> </trace>\n</ink>\n", 3, "trace without points"},
        {head + "<trace>1 2 3</trace>\n<trace>4 5 6\n", 5, "XML error"},
        {head + "<traceFormat><channel name=\"T\"/></traceFormat>\n</ink>\n", 3, "without X and Y"},
    };
    for (const Case &c : cases) {
        try {
            ParseInkML(c.text, "f.inkml");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EInkMLError &e) {
            const std::string msg = e.what();
            EXPECT_EQ(e.Line, c.line) << msg;
            EXPECT_EQ(msg.rfind("f.inkml:" + std::to_string(c.line) + ": ", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.problem), std::string::npos) << msg;
        }
    }
    EXPECT_THROW(ReadInkMLFile("/nonexistent/x.inkml"), EInkMLError);
}

} // namespace
