// The cost of one trace: with no viewer (after the one failed start, only the socket is
// looked for) and with a viewer that reads its socket on another thread.
#include "diag/TraceChannel.h"
#include "platform/debugview/DebugViewSocket.h"
#include "platform/ini/Registry.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A private runtime and configuration folder for the run, with no viewer program.
struct TBenchSession {
    std::string dir;
    TBenchSession()
    {
        std::string tmpl = (fs::temp_directory_path() / "qvbench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        fs::create_directories(dir + "/runtime");
        fs::permissions(dir + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", (dir + "/runtime").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        TRegistryStore().WriteString(kDebugViewerKey, kDebugViewerValue, dir + "/no-viewer");
    }
    ~TBenchSession() { fs::remove_all(dir); }
};

const std::string kText = "Profile Add - Current Count 42";

void BM_TraceWithoutViewer(benchmark::State &state)
{
    TBenchSession session;
    TUnixDebugViewer port;
    TTraceChannel channel(port);
    channel.TraceMessage(kText); // the one start attempt
    if (!channel.ViewerStartFailed()) state.SkipWithError("a viewer was found");
    for (auto _ : state) channel.TraceMessage(kText);
}
BENCHMARK(BM_TraceWithoutViewer);

void BM_TraceToViewer(benchmark::State &state)
{
    TBenchSession session;
    TDebugViewListener listener(DebugViewSocketPath());
    std::atomic<bool> done{false};
    std::atomic<long> received{0};
    std::thread reader([&] {
        while (!done.load()) {
            pollfd p{listener.Handle(), POLLIN, 0};
            poll(&p, 1, 50);
            while (listener.Receive()) ++received;
        }
    });
    TUnixDebugViewer port;
    TTraceChannel channel(port);
    for (auto _ : state) channel.TraceMessage(kText);
    done = true;
    reader.join();
    state.counters["received"] = static_cast<double>(received.load());
}
BENCHMARK(BM_TraceToViewer);

} // namespace
