#include "ScriptWatchdog.h"

TScriptWatchdog::TScriptWatchdog(std::chrono::milliseconds limit, std::function<void()> onExpired)
    : FLimit(limit),
      FOnExpired(std::move(onExpired)),
      FRunningSince(Clock::now())
{
    FThread = std::thread([this] { Loop(); });
}

TScriptWatchdog::~TScriptWatchdog()
{
    {
        std::lock_guard<std::mutex> g(FLock);
        FStop = true;
    }
    FWake.notify_all();
    FThread.join();
}

void TScriptWatchdog::Pause()
{
    std::lock_guard<std::mutex> g(FLock);
    if (FPaused++ == 0) FUsed += Clock::now() - FRunningSince;
    FWake.notify_all();
}

void TScriptWatchdog::Resume()
{
    std::lock_guard<std::mutex> g(FLock);
    if (FPaused > 0 && --FPaused == 0) FRunningSince = Clock::now();
    FWake.notify_all();
}

void TScriptWatchdog::Loop()
{
    std::unique_lock<std::mutex> lk(FLock);
    while (!FStop) {
        if (FPaused > 0 || FExpired) {
            FWake.wait(lk);
            continue;
        }
        const auto remaining = FLimit - (FUsed + (Clock::now() - FRunningSince));
        if (remaining <= Clock::duration::zero()) {
            FExpired = true;
            lk.unlock();
            FOnExpired();
            lk.lock();
            continue;
        }
        FWake.wait_for(lk, remaining);
    }
}
