#pragma once
// Calls a handler once, on a thread of its own, when a script has been running for a
// time limit. Spans between Pause and Resume (a message box of the script waiting for
// the user) do not count.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TScriptWatchdog {
public:
    TScriptWatchdog(std::chrono::milliseconds limit, std::function<void()> onExpired);
    ~TScriptWatchdog();
    TScriptWatchdog(const TScriptWatchdog &) = delete;
    TScriptWatchdog &operator=(const TScriptWatchdog &) = delete;

    void Pause();
    void Resume();

private:
    void Loop();

    using Clock = std::chrono::steady_clock;
    const std::chrono::milliseconds FLimit;
    std::function<void()> FOnExpired;
    std::mutex FLock;
    std::condition_variable FWake;
    bool FStop = false;
    bool FExpired = false;
    int FPaused = 0;
    Clock::duration FUsed{};
    Clock::time_point FRunningSince;
    std::thread FThread;
};
