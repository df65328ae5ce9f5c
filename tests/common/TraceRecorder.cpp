/*
 * Records trace texts for tests. The constructor points XDG_RUNTIME_DIR at the recorder's own
 * folder, opens a listener on the socket path that folder gives, and starts a thread that polls
 * the listener and drains it into FTexts. Each reader drains the queue itself before it copies
 * FTexts. FReadLock allows one drain at a time, and FLock guards the list.
 */
#include "common/TraceRecorder.h"

#include "diag/TraceChannel.h"
#include "platform/debugview/DebugViewSocket.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <poll.h>

TraceRecorder::TraceRecorder()
{
    FEnv.set("XDG_RUNTIME_DIR", FDir.str()); // made with mode 0700
    // Created after the variable is set, so the socket path resolves inside FDir.
    FListener = std::make_unique<TDebugViewListener>(DebugViewSocketPath());
    FThread = std::thread([this] {
        while (!FStop.load()) {
            pollfd p{FListener->Handle(), POLLIN, 0};
            // The 20 ms poll timeout bounds how long the destructor waits for the thread to see
            // the stop flag.
            if (::poll(&p, 1, 20) > 0) Receive();
        }
    });
}

TraceRecorder::~TraceRecorder()
{
    FStop.store(true);
    FThread.join();
}

void TraceRecorder::Receive()
{
    // One reader at a time: a receive peeks at the size before it takes the text.
    std::lock_guard<std::mutex> reading(FReadLock);
    while (auto got = FListener->Receive()) {
        const auto payload = ParseTracePayload(got->Bytes.data(), got->Bytes.size());
        // Messages that do not parse, and messages from another user, are skipped.
        if (!payload || !got->SameUser) continue;
        std::lock_guard<std::mutex> lock(FLock);
        FTexts.push_back(payload->Text);
    }
}

std::vector<std::string> TraceRecorder::Texts()
{
    // A trace sent is in the socket's queue when TraceMessage returns: take what is queued.
    Receive();
    std::lock_guard<std::mutex> lock(FLock);
    return FTexts;
}

bool TraceRecorder::Has(const std::string &text)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const auto all = Texts();
        if (std::find(all.begin(), all.end(), text) != all.end()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<std::string> TraceRecorder::StartingWith(const std::string &prefix)
{
    std::vector<std::string> out;
    for (const std::string &t : Texts())
        if (t.rfind(prefix, 0) == 0) out.push_back(t);
    return out;
}

void TraceRecorder::Clear()
{
    // The drain comes first, so texts already queued are cleared too instead of turning up later.
    Texts();
    std::lock_guard<std::mutex> lock(FLock);
    FTexts.clear();
}
