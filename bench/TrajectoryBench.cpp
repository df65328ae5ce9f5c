// The trajectory engine on one word of ink (tests/data/ink/s0030.inkml, 279 feature
// points, joined script): features, the network's forward pass, and the whole read; and
// starting the engine.
// Weights: QV_TRAJECTORY_WEIGHTS, else "trajectory.qvw" in the data folder, else random
// weights of the trainer's default configuration (64, 128, 128 channels, hidden size 128,
// 2 layers), which cost the same time. Run with --benchmark_repetitions=N to get medians.
#include "ink/engines/trajectory/TrajectoryEngine.h"
#include "ink/engines/trajectory/TrajectoryFeatures.h"
#include "ink/engines/trajectory/TrajectoryNet.h"
#include "ink/engines/trajectory/TrajectoryWeights.h"
#include "ink/InkML.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

TTrajectoryWeights RandomWeights()
{
    TTrajectoryWeights w;
    w.Config = {kTrajectoryFeatures, 64, 128, 128, 128, 2, kTrajectoryClasses};
    const TTrajectoryConfig &c = w.Config;
    std::mt19937 rng(7);
    auto add = [&](const std::string &name, std::vector<int> shape) {
        size_t n = 1;
        for (int s : shape) n *= static_cast<size_t>(s);
        std::uniform_real_distribution<float> u(-0.1f, 0.1f);
        TTrajectoryTensor t{name, shape, std::vector<float>(n)};
        for (float &v : t.Values) v = u(rng);
        w.Tensors.push_back(std::move(t));
    };
    const int in[3] = {c.Features, c.C1, c.C2}, out[3] = {c.C1, c.C2, c.C3};
    for (int i = 0; i < 3; ++i) {
        add("conv" + std::to_string(i + 1) + ".weight", {out[i], in[i], 5});
        add("conv" + std::to_string(i + 1) + ".bias", {out[i]});
    }
    for (int l = 0; l < c.Layers; ++l)
        for (const char *d : {"fwd", "bwd"}) {
            const std::string p = "lstm." + std::to_string(l) + "." + d + ".";
            add(p + "w_ih", {4 * c.Hidden, l == 0 ? c.C3 : 2 * c.Hidden});
            add(p + "w_hh", {4 * c.Hidden, c.Hidden});
            add(p + "b", {4 * c.Hidden});
        }
    add("out.weight", {c.Classes, 2 * c.Hidden});
    add("out.bias", {c.Classes});
    return w;
}

std::string WeightsFile()
{
    const char *env = std::getenv("QV_TRAJECTORY_WEIGHTS");
    if (env != nullptr && *env != '\0') return env;
    const std::string data = TTrajectoryEngine::DefaultWeightsPath();
    return std::filesystem::exists(data) ? data : std::string();
}

const TTrajectoryNet &Net()
{
    static const TTrajectoryNet net(WeightsFile().empty() ? RandomWeights() : ReadTrajectoryWeights(WeightsFile()));
    return net;
}

const TInkStrokeList &Ink()
{
    static const TInkStrokeList ink = ReadInkMLFile(QV_BENCH_INK);
    return ink;
}

void BM_TrajectoryFeatures(benchmark::State &state)
{
    for (auto _ : state) benchmark::DoNotOptimize(TrajectoryFeatures(Ink()).Points);
}
BENCHMARK(BM_TrajectoryFeatures)->Unit(benchmark::kMicrosecond);

void BM_TrajectoryForward(benchmark::State &state)
{
    const TTrajectoryFeatures f = TrajectoryFeatures(Ink());
    const TTrajectoryNet &net = Net();
    for (auto _ : state) benchmark::DoNotOptimize(net.Forward(f.Values.data(), f.Points).data());
    state.counters["points"] = f.Points;
    const TTrajectoryConfig &c = net.Config();
    state.SetLabel((WeightsFile().empty() ? std::string("random weights") : WeightsFile()) + ", hidden " +
                   std::to_string(c.Hidden) + ", layers " + std::to_string(c.Layers));
}
BENCHMARK(BM_TrajectoryForward)->Unit(benchmark::kMillisecond);

// Starting the engine: reading the weights file and repacking the weights.
void BM_TrajectoryLoad(benchmark::State &state)
{
    const std::string file = WeightsFile();
    if (file.empty()) {
        state.SkipWithError("no weights file (set QV_TRAJECTORY_WEIGHTS)");
        return;
    }
    for (auto _ : state) {
        TTrajectoryNet net(ReadTrajectoryWeights(file));
        benchmark::DoNotOptimize(net.Config().Hidden);
    }
}
BENCHMARK(BM_TrajectoryLoad)->Unit(benchmark::kMillisecond);

// What a recognition asks of the engine: features, forward pass, evidence for CTC scoring.
void BM_TrajectoryRead(benchmark::State &state)
{
    const std::string file = WeightsFile();
    if (file.empty()) {
        state.SkipWithError("no weights file (set QV_TRAJECTORY_WEIGHTS)");
        return;
    }
    TTrajectoryEngine engine(file);
    std::string error;
    if (!engine.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(engine.Read(Ink()).get());
}
BENCHMARK(BM_TrajectoryRead)->Unit(benchmark::kMillisecond);

} // namespace
