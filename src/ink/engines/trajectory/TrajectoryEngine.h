#pragma once
// The trajectory engine: reads the pen's path rather than a picture of the ink. The
// per-point features of the ink (TrajectoryFeatures.h) go through a small network
// (TrajectoryNet.h) that gives letter log-probabilities per time step; their best path
// is the engine's own reading, and listed words are scored against them (CTC).
// The network's weights come from "trajectory.qvw" in the data folder. The engine is
// available only when that file is there and holds weights this program can run; a
// missing, truncated or foreign file leaves the engine out, with the reason in Problem().
#include "ink/CtcScore.h"
#include "ink/IInkRecognizerEngine.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TTrajectoryNet;

// What the trajectory engine read from one piece of ink.
class TTrajectoryEvidence : public IInkEvidence {
public:
    // `logProbs`: `steps` rows of TCtcMatrix::kSymbols log-probabilities; throws
    // std::invalid_argument when the sizes do not agree.
    TTrajectoryEvidence(std::vector<float> logProbs, int steps);
    // The best path: the most probable class per step, repeats merged, blanks dropped.
    std::string RawText() const override;
    double Score(const std::string &word) const override;
    std::vector<std::string> Propose(const TWordIndex &index) const override;

    int Steps() const { return FSteps; }
    // Steps() rows of TCtcMatrix::kSymbols values (blank, a-z, 0-9), row-major.
    const std::vector<float> &LogProbs() const { return FLogProbs; }

private:
    std::vector<float> FLogProbs;
    int FSteps = 0;
    TCtcMatrix FMatrix;
};

class TTrajectoryEngine : public IInkRecognizerEngine {
public:
    // The weights file in the data folder.
    TTrajectoryEngine();
    // Another weights file (tests, measurements).
    explicit TTrajectoryEngine(std::string weightsPath);
    ~TTrajectoryEngine() override;

    std::string Name() const override { return "trajectory"; }
    // True once started; false once Start failed; otherwise whether the weights file
    // passes the checks that need no values (magic, version, configuration, tensor names
    // and shapes, size).
    bool Available() const override;
    // Reads the weights; false with the file's problem on failure. Later calls do nothing.
    bool Start(std::string &error) override;
    // Throws std::runtime_error when the engine is not started.
    std::unique_ptr<IInkEvidence> Read(const TInkStrokeList &strokes) override;
    // Read, with the evidence's own type.
    std::unique_ptr<TTrajectoryEvidence> ReadEvidence(const TInkStrokeList &strokes);

    // The reason the engine is not available ("FILE: PROBLEM"), as found by the last
    // Available or Start; empty when it is.
    std::string Problem() const;
    const std::string &WeightsPath() const { return FPath; }
    // "trajectory.qvw" in the data folder, or the file named by QV_TRAJECTORY_WEIGHTS
    // (tests and measurements).
    static std::string DefaultWeightsPath();

private:
    std::string FPath;
    mutable std::mutex FMutex; // guards FNet being set and FProblem
    std::unique_ptr<TTrajectoryNet> FNet;
    bool FStartFailed = false;
    mutable std::string FProblem;
};
