#pragma once
// What the trace channel needs from the system to reach an external debug viewer: find
// it, hand it one message, and locate and start the viewer program. Each call may come
// from any thread.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

enum class TViewerDelivery {
    vdDelivered, // the viewer has the message queued
    vdNoViewer,  // no viewer listens
    vdDropped,   // a viewer listens but did not take the message in time (or refused it)
};

class IDebugViewer {
public:
    virtual ~IDebugViewer() = default;

    // Looks for a listening viewer; sends nothing.
    virtual bool FindViewer() = 0;
    // Looks for the viewer and hands it `message` as one message. Never waits longer
    // than the implementation's send bound.
    virtual TViewerDelivery Deliver(const std::vector<std::uint8_t> &message) = 0;

    // The viewer program the user configured, as stored (untrimmed); empty when none.
    virtual std::string ConfiguredViewerPath() = 0;
    // The viewer program beside the running executable.
    virtual std::string DefaultViewerPath() = 0;
    // True when a file (not a folder) exists at `path`.
    virtual bool FileExists(const std::string &path) = 0;
    // Starts `path` with no arguments and waits at most `wait` until a viewer listens.
    // Answers whether one listens by then.
    virtual bool StartViewer(const std::string &path, std::chrono::milliseconds wait) = 0;
};
