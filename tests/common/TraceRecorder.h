#pragma once
// Receives the program's trace texts in a test: while it lives, $XDG_RUNTIME_DIR is a
// private folder of its own in which it listens as the debug viewer does, on a thread of
// its own (the socket queues only a few texts, and modal runs keep the test busy).
#include "common/TempDir.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TDebugViewListener;

class TraceRecorder {
public:
    TraceRecorder();
    ~TraceRecorder();
    // Every text sent so far, in order of arrival (a text whose TraceMessage returned is
    // among them).
    std::vector<std::string> Texts();
    // True when some text sent equals `text`; waits a few seconds for a text traced by
    // another thread before it answers false.
    bool Has(const std::string &text);
    // The texts sent so far that begin with `prefix`.
    std::vector<std::string> StartingWith(const std::string &prefix);
    void Clear();

private:
    TempDir FDir;
    ScopedEnv FEnv;
    void Receive();
    std::unique_ptr<TDebugViewListener> FListener;
    std::mutex FReadLock;
    std::mutex FLock;
    std::vector<std::string> FTexts;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};
