// The trajectory engine: features and log-probabilities against what the trainer's Python
// code computes for the same inks and weights (fixture made by
// tools/inkmodel/make_fixture.py), and damaged weights files, which must leave the engine
// out with a message that names the file and the problem.
//
// QV_TRAJECTORY_FIXTURE=DIR runs the comparison against another fixture folder (e.g. one
// made from the trainer's real checkpoint).
#include "ink/engines/trajectory/TrajectoryEngine.h"
#include "ink/InkML.h"
#include "ink/InkWordLists.h"
#include "ink/engines/trajectory/TrajectoryFeatures.h"
#include "ink/engines/trajectory/TrajectoryNet.h"
#include "ink/engines/trajectory/TrajectoryWeights.h"

#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

constexpr double kTolerance = 1e-4;

std::string FixtureDir()
{
    const char *env = std::getenv("QV_TRAJECTORY_FIXTURE");
    if (env != nullptr && *env != '\0') return env;
    return std::string(QV_TEST_DATA_DIR) + "/ink/trajectory";
}

struct TMatrix {
    int Rows = 0, Cols = 0;
    std::vector<float> Values;
};

// A block "TITLE ROWS COLS" followed by ROWS lines of COLS numbers.
TMatrix ReadBlock(std::istream &in, const std::string &title)
{
    TMatrix m;
    std::string word;
    in >> word >> m.Rows >> m.Cols;
    EXPECT_EQ(word, title);
    m.Values.resize(static_cast<size_t>(m.Rows) * static_cast<size_t>(m.Cols));
    for (float &v : m.Values) in >> v;
    EXPECT_TRUE(in) << "block " << title;
    return m;
}

double MaxAbsDiff(const std::vector<float> &a, const std::vector<float> &b)
{
    double d = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) d = std::max(d, std::fabs(double(a[i]) - double(b[i])));
    return d;
}

std::string BestPath(const TMatrix &lp)
{
    std::string out;
    int prev = 0;
    for (int t = 0; t < lp.Rows; ++t) {
        const float *row = lp.Values.data() + static_cast<size_t>(t) * static_cast<size_t>(lp.Cols);
        const int best = static_cast<int>(std::max_element(row, row + lp.Cols) - row);
        if (best != 0 && best != prev) out.push_back("_abcdefghijklmnopqrstuvwxyz0123456789"[best]);
        prev = best;
    }
    return out;
}

TEST(TrajectoryEngine, MatchesTheTrainerOnTheFixtureInks)
{
    const std::string dir = FixtureDir();
    TTrajectoryEngine engine(dir + "/trajectory.qvw");
    ASSERT_TRUE(engine.Available()) << engine.Problem();
    std::string error;
    ASSERT_TRUE(engine.Start(error)) << error;

    std::ifstream cases(dir + "/cases.tsv");
    ASSERT_TRUE(cases) << dir;
    std::string line;
    int n = 0;
    while (std::getline(cases, line)) {
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string ink = dir + "/" + line.substr(0, tab), expectedFile = dir + "/" + line.substr(tab + 1);
        SCOPED_TRACE(ink);
        std::ifstream in(expectedFile);
        ASSERT_TRUE(in) << expectedFile;
        const TMatrix features = ReadBlock(in, "features");
        const TMatrix logProbs = ReadBlock(in, "logprobs");
        ASSERT_EQ(features.Cols, kTrajectoryFeatures);
        ASSERT_EQ(logProbs.Cols, TCtcMatrix::kSymbols);

        const TInkStrokeList strokes = ReadInkMLFile(ink);
        const TTrajectoryFeatures f = TrajectoryFeatures(strokes);
        ASSERT_EQ(f.Points, features.Rows);
        EXPECT_LT(MaxAbsDiff(f.Values, features.Values), kTolerance);

        const std::unique_ptr<TTrajectoryEvidence> ev = engine.ReadEvidence(strokes);
        ASSERT_EQ(ev->Steps(), logProbs.Rows);
        ASSERT_EQ(ev->LogProbs().size(), logProbs.Values.size());
        EXPECT_LT(MaxAbsDiff(ev->LogProbs(), logProbs.Values), kTolerance);
        EXPECT_EQ(ev->RawText(), BestPath(logProbs));
        if (std::getenv("QV_TRAJECTORY_FIXTURE") != nullptr)
            std::printf("%s: %d points, %d steps, max difference: features %.3g, log-probabilities %.3g, reading "
                        "\"%s\"\n",
                        line.substr(0, tab).c_str(), f.Points, ev->Steps(), MaxAbsDiff(f.Values, features.Values),
                        MaxAbsDiff(ev->LogProbs(), logProbs.Values), ev->RawText().c_str());
        ++n;
    }
    EXPECT_GE(n, 3);
}

TEST(TrajectoryEngine, InkWithoutPointsGivesAnEmptyReading)
{
    TTrajectoryEngine engine(FixtureDir() + "/trajectory.qvw");
    std::string error;
    ASSERT_TRUE(engine.Start(error)) << error;
    TInkStrokeList strokes(2); // two strokes without points
    const auto ev = engine.ReadEvidence(strokes);
    EXPECT_EQ(ev->Steps(), 0);
    EXPECT_EQ(ev->RawText(), "");
    EXPECT_LT(ev->Score("a"), -1e8);
    TWordIndex index;
    index.Add("a");
    EXPECT_TRUE(ev->Propose(index).empty());

    // A single point is a word of one step.
    strokes[0].Points.push_back({10, 20, 0, -1});
    EXPECT_EQ(engine.ReadEvidence(strokes)->Steps(), 1);
}

TEST(TrajectoryEngine, NotStartedEngineRefusesToRead)
{
    TTrajectoryEngine engine(FixtureDir() + "/trajectory.qvw");
    EXPECT_THROW(engine.Read({}), std::runtime_error);
}

// Damaged copies of the fixture's weights file. Header layout: magic (8 bytes), version,
// features, c1, c2, c3, hidden, layers, classes, tensor count (uint32 each).
void PutU32(std::string &bytes, size_t offset, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}

TEST(TrajectoryEngine, DamagedWeightsFileLeavesTheEngineOut)
{
    const std::string good = ReadFileText(FixtureDir() + "/trajectory.qvw");
    ASSERT_GT(good.size(), 1000u);
    struct TCase {
        const char *Name;
        std::string Bytes;
        std::string Problem;
        bool FoundWithoutValues; // CheckTrajectoryWeightsFile sees it too
    };
    std::vector<TCase> cases;
    cases.push_back({"empty", "", "truncated: the header needs 44 bytes, the file has 0", true});
    cases.push_back({"cut in the header", good.substr(0, 30), "truncated: the header needs 44 bytes", true});
    cases.push_back({"cut in the last tensor", good.substr(0, good.size() - 10),
                     "truncated: tensor \"out.bias\" needs 148 bytes", true});
    cases.push_back({"cut after a tensor's name", good.substr(0, 60), "truncated: tensor \"conv1.weight\"", true});
    cases.push_back(
        {"bytes after the last tensor", good + std::string(4, '\0'),
         "wrong size: " + std::to_string(good.size() + 4) + " bytes, the weights end at " + std::to_string(good.size()),
         true});
    std::string b = good;
    b[0] = 'X';
    cases.push_back({"wrong magic", b, "not a trajectory weights file (wrong magic)", true});
    b = good;
    PutU32(b, 8, 2);
    cases.push_back({"wrong version", b, "format version 2, this program reads version 1", true});
    b = good;
    PutU32(b, 28, 17); // hidden size 17: no tensor of the LSTM fits
    cases.push_back({"shape not of the configuration", b,
                     "tensor \"lstm.0.fwd.w_ih\" has shape (64, 16), the configuration needs (68, 16)", true});
    b = good;
    PutU32(b, 12, 9);
    cases.push_back({"other features", b, "the network takes 9 features per point, this program computes 8", true});
    b = good;
    PutU32(b, 36, 40);
    cases.push_back({"other classes", b, "the network has 40 classes, this program reads 37", true});
    b = good;
    PutU32(b, 32, 100000);
    cases.push_back({"absurd layers", b, "configuration out of bounds", true});
    b = good;
    PutU32(b, b.size() - 4, 0x7fc00000u); // NaN
    cases.push_back({"value not a number", b, "tensor \"out.bias\" holds a value that is not a finite number", false});

    TempDir tmp;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = tmp.write(std::string(c.Name) + ".qvw", c.Bytes);
        const std::string message = path + ": " + c.Problem;
        try {
            ReadTrajectoryWeights(path);
            ADD_FAILURE() << "no error";
        } catch (const ETrajectoryWeightsError &e) {
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }

        TTrajectoryEngine engine(path);
        if (c.FoundWithoutValues) {
            EXPECT_FALSE(engine.Available());
            EXPECT_EQ(engine.Problem().rfind(message, 0), 0u) << engine.Problem();
        }
        std::string error;
        EXPECT_FALSE(engine.Start(error));
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
        EXPECT_FALSE(engine.Available());
        EXPECT_THROW(engine.Read({}), std::runtime_error);
    }

    TTrajectoryEngine missing(tmp.str() + "/none.qvw");
    EXPECT_FALSE(missing.Available());
    EXPECT_EQ(missing.Problem(), tmp.str() + "/none.qvw: cannot open (No such file or directory)");
    TTrajectoryEngine folder(tmp.str());
    EXPECT_FALSE(folder.Available());
    EXPECT_EQ(folder.Problem(), tmp.str() + ": not a file");
}

} // namespace
