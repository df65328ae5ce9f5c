#include "TraceChannel.h"

#include "base/StrUtil.h"
#include "platform/debugview/DebugViewSocket.h"

std::vector<std::uint8_t> TracePayload(std::string_view text)
{
    std::vector<std::uint8_t> payload;
    payload.reserve(text.size() + 4);
    payload.push_back(text == kTraceClearText ? kTraceClear : kTraceShowText);
    payload.push_back(kTraceTypeByte);
    payload.insert(payload.end(), text.begin(), text.end());
    payload.push_back(0);
    payload.push_back(0);
    return payload;
}

std::optional<TTracePayload> ParseTracePayload(const std::uint8_t *data, std::size_t size)
{
    if (size < 4 || data[size - 2] != 0 || data[size - 1] != 0) return std::nullopt;
    TTracePayload p;
    p.Command = data[0];
    p.TypeByte = data[1];
    p.Text.assign(reinterpret_cast<const char *>(data) + 2, size - 4);
    return p;
}

void TTraceChannel::TraceMessage(std::string_view text) noexcept
{
    try {
        const std::vector<std::uint8_t> payload = TracePayload(text);
        if (FViewer.Deliver(payload) != TViewerDelivery::vdNoViewer) return; // taken, or dropped by a busy viewer
        if (!StartTraceViewer()) return;
        FViewer.Deliver(payload);
    } catch (...) {
        // a trace reports nothing
    }
}

bool TTraceChannel::StartTraceViewer()
{
    if (FViewerStartFailed.load()) return false;
    const std::lock_guard<std::mutex> lock(FStartLock);
    if (FViewerStartFailed.load()) return false;
    if (FViewer.FindViewer()) return true; // started by another thread meanwhile

    std::string path = Trim(FViewer.ConfiguredViewerPath());
    if (path.empty()) path = Trim(FViewer.DefaultViewerPath());
    if (path.empty() || !FViewer.FileExists(path) || !FViewer.StartViewer(path, kViewerStartWait)) {
        FViewerStartFailed.store(true);
        return false;
    }
    return true;
}

TTraceChannel &TraceChannel()
{
    // Never destroyed: launch threads may still trace while static objects go.
    static TTraceChannel *const channel = new TTraceChannel(*new TUnixDebugViewer);
    return *channel;
}

void TraceMessage(std::string_view text) noexcept
{
    try {
        TraceChannel().TraceMessage(text);
    } catch (...) {}
}

bool StartTraceViewer() { return TraceChannel().StartTraceViewer(); }

bool ViewerStartFailed() { return TraceChannel().ViewerStartFailed(); }
