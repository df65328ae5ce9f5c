// The trace channel's message bytes and its find / start once / drop rule, against a
// recording double of the viewer's platform side.
#include "diag/TraceChannel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds bytes from int literals, so characters and plain numbers can share one list; each value
// keeps only its low eight bits.
Bytes bytesOf(std::initializer_list<int> values)
{
    Bytes b;
    for (int v : values) b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

TEST(TracePayloadTest, BytesOfAText)
{
    struct Case {
        std::string text;
        Bytes expected;
    } cases[] = {
        {"Hello", bytesOf({1, 4, 'H', 'e', 'l', 'l', 'o', 0, 0})},
        {"", bytesOf({1, 4, 0, 0})},
        {"\x03", bytesOf({3, 4, 3, 0, 0})},        // the clear command
        {"\x03\x03", bytesOf({1, 4, 3, 3, 0, 0})}, // only the single character clears
        {" \x03", bytesOf({1, 4, ' ', 3, 0, 0})},
        {"\xc3\xa9", bytesOf({1, 4, 0xc3, 0xa9, 0, 0})}, // bytes as they are
    };
    for (const auto &c : cases) {
        const Bytes payload = TracePayload(c.text);
        EXPECT_EQ(payload, c.expected) << c.text;
        // Every payload is the text plus four bytes: a command byte and a type byte in front, and
        // two zero bytes at the end. For example, "Hello" gives 9 bytes.
        EXPECT_EQ(payload.size(), c.text.size() + 4);
        // Parsing gives back the command byte the case expects (the clear command only for the
        // lone clear character), the type byte, and the exact text.
        const auto parsed = ParseTracePayload(payload.data(), payload.size());
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->Command, c.expected[0]);
        EXPECT_EQ(parsed->TypeByte, kTraceTypeByte);
        EXPECT_EQ(parsed->Text, c.text);
    }
    // A text with a zero byte inside keeps it: the message's length bounds the text.
    const std::string withZero("a\0b", 3);
    const Bytes p = TracePayload(withZero);
    EXPECT_EQ(ParseTracePayload(p.data(), p.size())->Text, withZero);
}

TEST(TracePayloadTest, BytesThatAreNotAMessage)
{
    // Rejected: the empty input, a three-byte message, and two messages whose last two bytes are
    // not both zero.
    for (const Bytes &b : {bytesOf({}), bytesOf({1, 4, 0}), bytesOf({1, 4, 'x', 0}), bytesOf({1, 4, 'x', 'y', 0, 1})})
        EXPECT_FALSE(ParseTracePayload(b.data(), b.size())) << b.size() << " bytes";
}

// The viewer's platform side as a test sees it: what was asked, and a viewer that is
// there or not.
class TRecordingViewer : public IDebugViewer {
public:
    // Set up by the test.
    bool Listening = false;
    bool Busy = false; // a viewer that does not take messages
    std::string Configured;
    std::string Default = "/opt/quorvane/bin/quorvane-debugview";
    std::set<std::string> Files;
    bool StartRuns = true; // the started program listens
    bool StartListens = true;
    std::chrono::milliseconds StartTakes{0};

    // Recorded.
    int Finds = 0, Deliveries = 0, ConfigReads = 0, DefaultReads = 0;
    std::vector<std::string> FileChecks, Starts;
    std::vector<Bytes> Delivered;

    // Counts every call other than Deliver, so a test can show that tracing touched nothing but
    // the socket.
    int LookUpsBesidesDelivery() const
    {
        return Finds + ConfigReads + DefaultReads + static_cast<int>(FileChecks.size() + Starts.size());
    }

    bool FindViewer() override
    {
        // Each override takes FLock because the threads test calls them from six threads at once.
        const std::lock_guard<std::mutex> lock(FLock);
        ++Finds;
        return Listening;
    }
    TViewerDelivery Deliver(const Bytes &message) override
    {
        const std::lock_guard<std::mutex> lock(FLock);
        ++Deliveries;
        // Without a listener the channel hears vdNoViewer; a busy listener answers vdDropped and
        // the message is not kept.
        if (!Listening) return TViewerDelivery::vdNoViewer;
        if (Busy) return TViewerDelivery::vdDropped;
        Delivered.push_back(message);
        return TViewerDelivery::vdDelivered;
    }
    std::string ConfiguredViewerPath() override
    {
        const std::lock_guard<std::mutex> lock(FLock);
        ++ConfigReads;
        return Configured;
    }
    std::string DefaultViewerPath() override
    {
        const std::lock_guard<std::mutex> lock(FLock);
        ++DefaultReads;
        return Default;
    }
    bool FileExists(const std::string &path) override
    {
        const std::lock_guard<std::mutex> lock(FLock);
        FileChecks.push_back(path);
        return Files.count(path) > 0;
    }
    bool StartViewer(const std::string &path, std::chrono::milliseconds wait) override
    {
        // Every start must be asked to wait exactly kViewerStartWait.
        EXPECT_EQ(wait, TTraceChannel::kViewerStartWait);
        // Sleeps outside the lock, so other tracing threads run while a slow start is under way.
        std::this_thread::sleep_for(StartTakes);
        const std::lock_guard<std::mutex> lock(FLock);
        Starts.push_back(path);
        // Only a program that both runs and listens turns Listening on. The answer is the
        // listening state, so a start that leaves it off reports failure.
        if (StartRuns && StartListens) Listening = true;
        return Listening;
    }

private:
    std::mutex FLock;
};

struct TraceChannelTest : ::testing::Test {
    TRecordingViewer viewer;
    TTraceChannel channel{viewer};
};

TEST_F(TraceChannelTest, NoViewerInstalledIsLookedForOnceThenOnlyTheSocket)
{
    channel.TraceMessage("one");
    EXPECT_EQ(viewer.ConfigReads, 1);
    // With Configured empty, only the default path is checked; it is not in Files, so no start is
    // tried.
    EXPECT_EQ(viewer.FileChecks, std::vector<std::string>{viewer.Default}); // no FilePath: the default
    EXPECT_TRUE(viewer.Starts.empty());
    EXPECT_TRUE(channel.ViewerStartFailed());

    // Snapshot of the look-ups: the failed start is remembered, so later traces only call Deliver.
    const int before = viewer.LookUpsBesidesDelivery();
    const int deliveries = viewer.Deliveries;
    for (int i = 0; i < 5; ++i) channel.TraceMessage("later");
    EXPECT_EQ(viewer.LookUpsBesidesDelivery(), before);
    EXPECT_EQ(viewer.Deliveries, deliveries + 5); // one look-up of the socket each
    // After the failure, an explicit start answers false without looking anything up again.
    EXPECT_FALSE(channel.StartTraceViewer());
    EXPECT_EQ(viewer.LookUpsBesidesDelivery(), before);
}

TEST_F(TraceChannelTest, WhichProgramIsStarted)
{
    struct Case {
        const char *what;
        std::string configured;
        std::set<std::string> files;
        std::vector<std::string> starts;
    } cases[] = {
        {"the configured path, trimmed", " \t/cfg/viewer \r\n", {"/cfg/viewer", viewer.Default}, {"/cfg/viewer"}},
        {"a blank configured path means the default", "   ", {viewer.Default}, {viewer.Default}},
        {"no default fallback when the configured file is missing", "/cfg/missing", {viewer.Default}, {}},
    };
    for (const auto &c : cases) {
        TRecordingViewer v;
        v.Configured = c.configured;
        v.Files = c.files;
        // A fresh double and channel for each case, so counts and the start-failed flag do not
        // carry over.
        TTraceChannel ch(v);
        ch.TraceMessage("Hello");
        EXPECT_EQ(v.Starts, c.starts) << c.what;
        if (c.starts.empty()) {
            EXPECT_TRUE(ch.ViewerStartFailed()) << c.what;
            EXPECT_TRUE(v.Delivered.empty()) << c.what;
        } else {
            // The text that started the viewer reaches it, and a good start sets no flag.
            EXPECT_FALSE(ch.ViewerStartFailed()) << c.what;
            EXPECT_EQ(v.Delivered, std::vector<Bytes>{TracePayload("Hello")}) << c.what;
        }
    }
}

TEST_F(TraceChannelTest, AFailedStartIsNotTriedAgain)
{
    // A file that cannot be run, and a program that runs but never listens.
    for (bool runs : {false, true}) {
        TRecordingViewer v;
        v.Files = {v.Default};
        v.StartRuns = runs;
        v.StartListens = false;
        TTraceChannel ch(v);
        for (int i = 0; i < 4; ++i) ch.TraceMessage("text");
        // Four traces but one start in both cases: whether the file failed to run or ran without
        // listening, the channel does not try again.
        EXPECT_EQ(v.Starts.size(), 1u) << runs;
        EXPECT_TRUE(ch.ViewerStartFailed());
        EXPECT_TRUE(v.Delivered.empty());
    }
}

TEST_F(TraceChannelTest, ARunningViewerGetsTheTextsWithoutAnyStart)
{
    viewer.Listening = true;
    channel.TraceMessage("a");
    channel.TraceMessage(kTraceClearText);
    channel.TraceMessage("b");
    // The clear text goes out as the same bytes as the clear case of BytesOfAText.
    EXPECT_EQ(viewer.Delivered, (std::vector<Bytes>{TracePayload("a"), bytesOf({3, 4, 3, 0, 0}), TracePayload("b")}));
    EXPECT_EQ(viewer.LookUpsBesidesDelivery(), 0);

    // A viewer that does not take its messages loses the text; nothing else is tried.
    viewer.Busy = true;
    channel.TraceMessage("lost");
    // Still three: the busy viewer answered vdDropped and nothing was kept.
    EXPECT_EQ(viewer.Delivered.size(), 3u);
    EXPECT_EQ(viewer.LookUpsBesidesDelivery(), 0);
    // A dropped text does not count as a failed start.
    EXPECT_FALSE(channel.ViewerStartFailed());
}

TEST_F(TraceChannelTest, AViewerClosedAfterAGoodStartIsStartedAgain)
{
    viewer.Files = {viewer.Default};
    channel.TraceMessage("first");
    viewer.Listening = false; // the user closed it
    channel.TraceMessage("second");
    // Two starts: the second trace found no listener, and because the first start had worked, the
    // channel started the viewer again.
    EXPECT_EQ(viewer.Starts.size(), 2u);
    EXPECT_EQ(viewer.Delivered, (std::vector<Bytes>{TracePayload("first"), TracePayload("second")}));
    EXPECT_FALSE(channel.ViewerStartFailed());
}

TEST_F(TraceChannelTest, ThreadsTracingTogetherStartTheViewerOnce)
{
    for (bool listens : {false, true}) {
        TRecordingViewer v;
        v.Files = {v.Default};
        v.StartListens = listens;
        // The 50 ms start keeps the other threads tracing while the first start is still running,
        // so they must not begin starts of their own.
        v.StartTakes = std::chrono::milliseconds(50);
        TTraceChannel ch(v);
        std::vector<std::thread> threads;
        for (int i = 0; i < 6; ++i) threads.emplace_back([&ch, i] { ch.TraceMessage("thread " + std::to_string(i)); });
        for (auto &t : threads) t.join();
        // One start and one file check across six threads for both outcomes. When the start fails
        // no text is delivered; when the viewer listens, all six texts are.
        EXPECT_EQ(v.Starts.size(), 1u) << listens;
        EXPECT_EQ(v.FileChecks.size(), 1u) << listens;
        EXPECT_EQ(v.Delivered.size(), listens ? 6u : 0u);
        EXPECT_EQ(ch.ViewerStartFailed(), !listens);
    }
}

} // namespace
