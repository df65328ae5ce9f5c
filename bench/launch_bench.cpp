// Time from handing a recognized word to a launch thread until the program bound to it
// is running: matching "mail" against the built-in words, resolving the first
// alternative on PATH, and starting it (process creation included).
#include "app/ProgramServices.h"
#include "exec/LaunchThread.h"
#include "inkwindow/BuiltInCommands.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

namespace fs = std::filesystem;

namespace {

struct Fixture {
    fs::path dir;
    int fifo = -1;
    Fixture()
    {
        std::string tmpl = (fs::temp_directory_path() / "qvbench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        dir = tmpl;
        fs::create_directories(dir / "bin");
        fs::copy_file(QV_BENCH_STANDIN, dir / "bin" / "outlook");
        const std::string f = (dir / "fifo").string();
        mkfifo(f.c_str(), 0600);
        fifo = open(f.c_str(), O_RDWR); // read-write: the writer's open never waits
        setenv("QV_BENCH_FIFO", f.c_str(), 1);
        setenv("PATH", (dir / "bin").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    }
    ~Fixture()
    {
        close(fifo);
        fs::remove_all(dir);
    }
};

void BM_WordToRunningProgram(benchmark::State &state)
{
    static Fixture fx;
    static TProgramServices services;
    const auto vocabulary = BuiltInCommands();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto *t = new TLaunchThread("mail", {vocabulary}, services.Launch());
        bool done = false;
        t->OnTerminate = [&](TLaunchThread &) { done = true; };
        t->start();
        char c;
        if (read(fx.fifo, &c, 1) != 1) state.SkipWithError("stand-in did not report");
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

double percentile95(const std::vector<double> &v)
{
    std::vector<double> s(v);
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, static_cast<size_t>(0.95 * double(s.size())))];
}

BENCHMARK(BM_WordToRunningProgram)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(300)
    ->ComputeStatistics("p95", percentile95)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace
