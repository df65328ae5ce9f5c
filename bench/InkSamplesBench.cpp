// Matching a word's ink against a user's taught samples: 200 taught words of 5 samples
// each (the fixture's writings, each word drawn a little differently), the whole Nearest
// that every recognition runs, and the memory the shapes take.
#include "ink/InkML.h"
#include "ink/InkSampleMatcher.h"
#include "ink/InkSampleStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kWords = 200;
constexpr int kSamplesPerWord = 5;

// Writings of the fixture, each stretched and sheared at random: different enough that
// the alignment cannot give up on every word at once.
TInkStrokeList Varied(const TInkStrokeList &ink, std::mt19937 &rng)
{
    std::uniform_real_distribution<double> stretch(0.7, 1.4), shear(-0.4, 0.4);
    const double sx = stretch(rng), sh = shear(rng);
    TInkStrokeList out = ink;
    for (TInkStroke &s : out)
        for (TInkPoint &p : s.Points) p.X = p.X * sx + sh * p.Y;
    return out;
}

struct TTaughtFolder {
    std::filesystem::path Dir;
    TInkStrokeList Read;
    TTaughtFolder()
    {
        Dir = std::filesystem::temp_directory_path() / ("qv-samples-bench-" + std::to_string(::getpid()));
        const std::string data = QV_BENCH_INK_DIR;
        std::vector<TInkStrokeList> inks;
        for (const char *w : {"calc", "call", "shutdown"})
            for (int n = 1; n <= 6; ++n)
                inks.push_back(ReadInkMLFile(data + "/" + w + "-" + std::to_string(n) + ".inkml"));
        std::mt19937 rng(7);
        TInkSampleStore store(Dir.string());
        for (int w = 0; w < kWords; ++w) {
            std::vector<TInkStrokeList> samples;
            for (int k = 0; k < kSamplesPerWord; ++k) samples.push_back(Varied(inks[(w + k) % inks.size()], rng));
            store.Keep("word" + std::to_string(w), samples);
        }
        Read = inks.front();
    }
    ~TTaughtFolder() { std::filesystem::remove_all(Dir); }
};

void NearestOfTwoHundredWords(benchmark::State &state)
{
    static TTaughtFolder folder;
    TTaughtInk taught(folder.Dir.string());
    taught.Refresh();
    for (auto _ : state) benchmark::DoNotOptimize(taught.Nearest(folder.Read));
    state.counters["words"] = static_cast<double>(taught.WordCount());
    state.counters["shape_kib"] =
        static_cast<double>(taught.SampleCount() * (kShapePoints * sizeof(std::array<float, 4>) + sizeof(TInkShape))) /
        1024.0;
}
BENCHMARK(NearestOfTwoHundredWords)->Unit(benchmark::kMillisecond);

void RefreshWhenNothingChanged(benchmark::State &state)
{
    static TTaughtFolder folder;
    TTaughtInk taught(folder.Dir.string());
    taught.Refresh();
    for (auto _ : state) taught.Refresh();
}
BENCHMARK(RefreshWhenNothingChanged)->Unit(benchmark::kMicrosecond);

} // namespace
