#pragma once
// The trace channel: short diagnostic texts from the running program to an external
// debug viewer (tools/quorvane-debugview), one way and fire-and-forget. When no viewer
// can be found or started, a text is dropped without a word. Tracing never changes what
// the program does, never throws and never holds its caller for long.
//
// One message per text, on the viewer's socket (platform/debugview):
//   offset 0      command: kTraceShowText, or kTraceClear when the text is exactly the
//                 single character with code 3
//   offset 1      message type + 1; TraceMessage always sends type 3, so kTraceTypeByte
//   offset 2      the text's bytes, no length prefix
//   offset 2 + n  two zero bytes
//
// The rule for each text: find a running viewer; else try once per run to start it
// (StartTraceViewer); else drop the text.
#include "platform/debugview/IDebugViewer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr std::uint8_t kTraceShowText = 1;
constexpr std::uint8_t kTraceClear = 3;
constexpr std::uint8_t kTraceTypeByte = 4; // message type 3, plus one
// The text that makes the viewer clear its contents.
constexpr std::string_view kTraceClearText{"\x03", 1};

// The message for `text`.
std::vector<std::uint8_t> TracePayload(std::string_view text);

// One message as the viewer reads it.
struct TTracePayload {
    std::uint8_t Command = 0;
    std::uint8_t TypeByte = 0;
    std::string Text;
};
// nullopt for bytes that are not a message: shorter than four bytes, or not ending in
// two zero bytes.
std::optional<TTracePayload> ParseTracePayload(const std::uint8_t *data, std::size_t size);

// The channel with its state. The program has one (below); tests make their own on a
// double of the viewer's platform side. Callable from any thread.
class TTraceChannel {
public:
    // How long a start waits for the viewer to listen.
    static constexpr std::chrono::milliseconds kViewerStartWait{3000};

    explicit TTraceChannel(IDebugViewer &viewer) : FViewer(viewer) {}

    // Sends `text` to the viewer, starting it first when none runs and no start has
    // failed yet.
    void TraceMessage(std::string_view text) noexcept;

    // Starts the viewer once: the program named by "FilePath" in
    // [Software\Quorvane\Debug] of the user's registry store, trimmed, or the viewer
    // beside the executable when that is empty. Answers whether a viewer listens
    // afterwards. A start that finds no program, cannot run it, or whose program does
    // not listen within kViewerStartWait sets ViewerStartFailed, and from then on no
    // start is tried again in this run. A successful start does not set it: when the
    // user closes the viewer later, the next text starts it again. Threads that trace
    // while a start is under way wait for its outcome.
    bool StartTraceViewer();

    bool ViewerStartFailed() const { return FViewerStartFailed.load(); }
    // No viewer is started in this run from now on (as after a failed start); texts
    // still reach a viewer that is already running. For test programs, which must not
    // leave viewers behind.
    void SuppressViewerStart() { FViewerStartFailed.store(true); }

private:
    IDebugViewer &FViewer;
    std::atomic<bool> FViewerStartFailed{false};
    std::mutex FStartLock;
};

// The program's channel, on the viewer socket of this user's session. Lives for the
// whole process (it is never destroyed, so threads may trace while the program ends).
TTraceChannel &TraceChannel();

// The program's channel, shortly.
void TraceMessage(std::string_view text) noexcept;
bool StartTraceViewer();
bool ViewerStartFailed();
