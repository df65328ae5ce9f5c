#include "EndSignals.h"

#include "app/X11KeySender.h"
#include "exec/KeySequence.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include <unistd.h>

namespace {

std::atomic<int> gSignal{0};
std::atomic<int> gNotifyFd{-1};
constexpr std::chrono::milliseconds kReleaseLimit{5000};
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onEndSignal(int signal)
{
    StopKeySequences();
    gSignal.store(signal);
    const int fd = gNotifyFd.load();
    if (fd >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(fd, &c, 1);
    }
}

} // namespace

void CatchEndSignals(int notifyFd)
{
    gNotifyFd.store(notifyFd);
    struct sigaction sa {};
    sa.sa_handler = onEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kEndSignals) sigaction(s, &sa, nullptr);
}

int EndSignalReceived() { return gSignal.load(); }

void EndAsSignalled(int signal)
{
    TX11KeySender::StopAndRelease(kReleaseLimit);
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(signal, &sa, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal); // a signal whose default action does not end the process
}
