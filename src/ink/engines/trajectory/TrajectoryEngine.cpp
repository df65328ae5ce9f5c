/*
 * Implements the trajectory engine and its evidence. Start loads the weights into a network once,
 * under the mutex. Read turns strokes into per-point features, runs the network and wraps its
 * log-probabilities in evidence, whose CTC matrix holds the same values as probabilities.
 * Available checks the weights file without loading it, unless Start has already succeeded or
 * failed. Read needs a successful Start first.
 */
#include "ink/engines/trajectory/TrajectoryEngine.h"

#include "base/InstalledData.h"
#include "ink/InkWordLists.h"
#include "ink/engines/trajectory/TrajectoryFeatures.h"
#include "ink/engines/trajectory/TrajectoryNet.h"
#include "ink/engines/trajectory/TrajectoryWeights.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

static_assert(kTrajectoryClasses == TCtcMatrix::kSymbols, "the network's classes are the CTC alphabet");

// Checks the size before anything else, so evidence built from mismatched data throws from its
// constructor instead of giving TCtcMatrix a short buffer.
std::vector<float> Probabilities(const std::vector<float> &logProbs, int steps)
{
    if (steps < 0 || logProbs.size() != static_cast<size_t>(steps) * TCtcMatrix::kSymbols)
        throw std::invalid_argument("trajectory evidence: log-probabilities do not match the steps");
    std::vector<float> p(logProbs.size());
    for (size_t i = 0; i < p.size(); ++i) p[i] = std::exp(logProbs[i]);
    return p;
}

} // namespace

// FLogProbs must stay declared before FMatrix: the matrix is built from FLogProbs after the vector
// has been moved in.
TTrajectoryEvidence::TTrajectoryEvidence(std::vector<float> logProbs, int steps)
    : FLogProbs(std::move(logProbs)),
      FSteps(steps),
      FMatrix(Probabilities(FLogProbs, steps).data(), steps)
{}

std::string TTrajectoryEvidence::RawText() const { return FMatrix.BestPath(); }

double TTrajectoryEvidence::Score(const std::string &word) const { return FMatrix.WordLogProb(word); }

std::vector<std::string> TTrajectoryEvidence::Propose(const TWordIndex &index) const
{
    const std::string reading = RawText();
    std::vector<std::string> out;
    if (reading.empty()) return out;
    // The allowed edit distance grows with the reading's length: a 3-letter reading allows 1, 5
    // letters allow 2, 8 letters allow 3.
    const int maxDistance = reading.size() <= 3 ? 1 : reading.size() <= 6 ? 2 : 3;
    for (const auto *e : index.Near(reading, maxDistance)) out.push_back(e->Word);
    return out;
}

TTrajectoryEngine::TTrajectoryEngine() : TTrajectoryEngine(DefaultWeightsPath()) {}

TTrajectoryEngine::TTrajectoryEngine(std::string weightsPath) : FPath(std::move(weightsPath)) {}

TTrajectoryEngine::~TTrajectoryEngine() = default;

std::string TTrajectoryEngine::DefaultWeightsPath()
{
    const char *env = std::getenv("QV_TRAJECTORY_WEIGHTS");
    if (env != nullptr && *env != '\0') return env;
    return QvDataFile("trajectory.qvw");
}

bool TTrajectoryEngine::Available() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    if (FNet) return true;
    // After a failed Start the file is not checked again, so FProblem keeps Start's reason.
    if (FStartFailed) return false;
    try {
        CheckTrajectoryWeightsFile(FPath);
        FProblem.clear();
        return true;
    } catch (const ETrajectoryWeightsError &e) {
        FProblem = e.what();
        return false;
    }
}

bool TTrajectoryEngine::Start(std::string &error)
{
    std::lock_guard<std::mutex> lock(FMutex);
    if (FNet) return true;
    try {
        FNet = std::make_unique<TTrajectoryNet>(ReadTrajectoryWeights(FPath));
        FProblem.clear();
        return true;
    } catch (const ETrajectoryWeightsError &e) {
        FProblem = error = e.what();
        FStartFailed = true;
        return false;
    }
}

std::unique_ptr<TTrajectoryEvidence> TTrajectoryEngine::ReadEvidence(const TInkStrokeList &strokes)
{
    // Only reading the pointer is locked; Start sets FNet once and never replaces it, so Forward
    // runs outside the lock.
    const TTrajectoryNet *net = nullptr;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        net = FNet.get();
    }
    if (net == nullptr) throw std::runtime_error("the trajectory engine is not started");
    // Ink with no finite points gives zero points, an empty Forward result and zero OutputSteps,
    // so the evidence has no steps instead of throwing.
    const TTrajectoryFeatures f = TrajectoryFeatures(strokes);
    return std::make_unique<TTrajectoryEvidence>(net->Forward(f.Values.data(), f.Points),
                                                 TTrajectoryNet::OutputSteps(f.Points));
}

std::unique_ptr<IInkEvidence> TTrajectoryEngine::Read(const TInkStrokeList &strokes) { return ReadEvidence(strokes); }

std::string TTrajectoryEngine::Problem() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FProblem;
}
