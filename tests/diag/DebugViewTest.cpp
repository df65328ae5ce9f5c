// The trace channel on the real socket, with quorvane-debugview started by the test in a
// private runtime folder.
#include "diag/TraceChannel.h"
#include "platform/debugview/DebugViewSocket.h"
#include "platform/ini/Registry.h"

#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const QString kViewer = QStringLiteral(QV_BIN_DIR "/quorvane-debugview");

// The time stamp that begins each line, and the indent of a text's further lines.
const QRegularExpression kStamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  "));
const QString kIndent(14, QLatin1Char(' '));

int folderMode(const std::string &path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

struct DebugViewTest : ::testing::Test {
    TempDir tmp;
    ScopedEnv env;
    std::string runtime;

    void SetUp() override
    {
        runtime = tmp.str() + "/runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        env.set("XDG_RUNTIME_DIR", runtime);
        env.set("HOME", tmp.str() + "/home");
        env.set("XDG_CONFIG_HOME", tmp.str() + "/config");
        env.set("XDG_CACHE_HOME", tmp.str() + "/cache");
        // No viewer program is ever found by accident (the test program sits beside the
        // real one).
        configureViewer(tmp.str() + "/no-such-viewer");
    }

    void configureViewer(const std::string &path)
    {
        ASSERT_TRUE(TRegistryStore().WriteString(kDebugViewerKey, kDebugViewerValue, path));
    }

    std::string socketPath() const { return runtime + "/" + kDebugViewSocketName; }

    // Starts the viewer with the test's environment; answers once it listens.
    void startViewer(QProcess &p, const QStringList &args)
    {
        p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        p.start(kViewer, args);
        ASSERT_TRUE(p.waitForStarted(10000));
        TUnixDebugViewer probe;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!probe.FindViewer() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(probe.FindViewer()) << p.readAllStandardError().toStdString();
    }

    // The texts the viewer printed: time stamps checked and taken off, further lines of
    // a text joined to it with "\n".
    static QStringList printedTexts(const QByteArray &out)
    {
        QStringList texts;
        for (const QString &line : QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(kIndent) && !texts.isEmpty()) {
                texts.last() += QLatin1Char('\n') + line.mid(kIndent.size());
                continue;
            }
            EXPECT_TRUE(kStamp.match(line).hasMatch()) << line.toStdString();
            texts << line.mid(kIndent.size());
        }
        return texts;
    }
};

TEST_F(DebugViewTest, TextsArriveInOrderAndWholeAndTheClearCommandClears)
{
    QProcess viewer;
    startViewer(viewer, {"--once", "7"});

    const std::string longText(5000, 'x');
    // The program's own channel (which the test main forbids to start a viewer): a
    // running viewer is found without any start.
    TraceMessage("Profile Add - Current Count 3");
    TraceMessage(longText);
    TraceMessage("");
    TraceMessage("first line\r\nsecond line\nthird");
    TraceMessage(kTraceClearText);
    TraceMessage("escape \x1b[2J and tab\tkept");
    TraceMessage("last");
    ASSERT_TRUE(viewer.waitForFinished(10000));
    EXPECT_EQ(viewer.exitCode(), 0);

    EXPECT_EQ(printedTexts(viewer.readAllStandardOutput()),
              (QStringList{"Profile Add - Current Count 3", QString::fromStdString(longText), "",
                           "first line\nsecond line\nthird", "----- cleared -----", "escape \\x1b[2J and tab\tkept",
                           "last"}));
    EXPECT_FALSE(fs::exists(socketPath())); // the viewer took its socket away
}

TEST_F(DebugViewTest, AViewerThatStopsReadingDoesNotHoldTheCaller)
{
    TUnixDebugViewer port;
    TTraceChannel channel(port);
    QProcess viewer;
    startViewer(viewer, {});
    channel.TraceMessage("before");
    ASSERT_EQ(kill(pid_t(viewer.processId()), SIGSTOP), 0);

    // Enough texts to fill the viewer's queue more than twice over: the kernel queues up to
    // net.unix.max_dgram_qlen datagrams per socket (10 on some machines, 512 where systemd
    // raises it).
    int queueLength = 10;
    std::ifstream("/proc/sys/net/unix/max_dgram_qlen") >> queueLength;
    const int kTexts = 2 * std::max(queueLength, 10) + 40;
    auto traced = std::async(std::launch::async, [&channel, kTexts] {
        std::chrono::steady_clock::duration longest{};
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTexts; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            channel.TraceMessage("while stopped " + std::to_string(i));
            longest = std::max(longest, std::chrono::steady_clock::now() - t0);
        }
        return std::make_pair(longest, std::chrono::steady_clock::now() - start);
    });
    const bool returned = traced.wait_for(20s) == std::future_status::ready;
    kill(pid_t(viewer.processId()), SIGCONT); // lets a sender that waits without bound go
    const auto [longest, total] = traced.get();
    EXPECT_TRUE(returned);
    // Each trace waits at most the send bound (with room for a busy machine), and once a
    // text was dropped the next ones do not wait again.
    EXPECT_LT(longest, TUnixDebugViewer::kSendTimeout + 1500ms);
    EXPECT_LT(total, 20 * TUnixDebugViewer::kSendTimeout);

    // The viewer reads again: once it has caught up with its queue, texts reach it again
    // (a text sent while the queue is still full is dropped at once, so "after" is sent
    // until it shows).
    QByteArray out;
    for (int i = 0; i < 100 && !out.contains("after"); ++i) {
        channel.TraceMessage("after");
        viewer.waitForReadyRead(100);
        out += viewer.readAllStandardOutput();
    }
    viewer.terminate();
    ASSERT_TRUE(viewer.waitForFinished(10000));
    EXPECT_EQ(viewer.exitCode(), 0);
    out += viewer.readAllStandardOutput();
    QStringList texts = printedTexts(out);
    while (texts.size() > 1 && texts.last() == "after" && texts[texts.size() - 2] == "after") texts.removeLast();
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts.first(), "before");
    EXPECT_EQ(texts.last(), "after");
    EXPECT_LT(texts.size(), kTexts); // the rest were dropped
    for (int i = 1; i + 1 < texts.size(); ++i) EXPECT_EQ(texts[i], QStringLiteral("while stopped %1").arg(i - 1));
    EXPECT_FALSE(channel.ViewerStartFailed());
}

TEST_F(DebugViewTest, WithNoViewerTheProgramIsTriedOnce)
{
    const std::string starts = tmp.str() + "/starts";
    // A program that is not a viewer: it notes its start and fails.
    configureViewer(tmp.write("bin/not-a-viewer", "#!/bin/sh\necho started >> '" + starts + "'\nexit 3\n", true));
    TUnixDebugViewer port;
    TTraceChannel channel(port);
    for (int i = 0; i < 5; ++i) channel.TraceMessage("text " + std::to_string(i));
    EXPECT_EQ(ReadLines(starts), std::vector<std::string>{"started"});
    EXPECT_TRUE(channel.ViewerStartFailed());
}

TEST_F(DebugViewTest, TheConfiguredViewerIsStartedAndGetsTheFirstText)
{
    const std::string out = tmp.str() + "/viewer.out";
    // A wrapper, as a user might name in FilePath, that runs the viewer with its output
    // going to a file.
    configureViewer(tmp.write("bin/viewer wrapper",
                              "#!/bin/sh\nexec '" + kViewer.toStdString() + "' --once 2 > '" + out + "'\n", true));
    TUnixDebugViewer port;
    TTraceChannel channel(port);
    channel.TraceMessage("hello");
    EXPECT_FALSE(channel.ViewerStartFailed());
    channel.TraceMessage("world");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (fs::exists(socketPath()) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    std::string text = ReadFileText(out);
    EXPECT_EQ(printedTexts(QByteArray::fromStdString(text)), (QStringList{"hello", "world"}));
}

TEST_F(DebugViewTest, WhereTheSocketLives)
{
    const std::string fallback = tmp.str() + "/cache/Quorvane/runtime";
    EXPECT_EQ(DebugViewSocketPath(), socketPath());

    // A runtime folder that others may enter is not used.
    fs::permissions(runtime, fs::perms::group_read | fs::perms::group_exec, fs::perm_options::add);
    EXPECT_EQ(DebugViewSocketPath(false), ""); // the fallback does not exist yet
    EXPECT_EQ(DebugViewSocketPath(true), fallback + "/" + kDebugViewSocketName);
    EXPECT_EQ(folderMode(fallback), 0700);

    // Without XDG_RUNTIME_DIR: the fallback; one of ours that is open to others is closed.
    env.unset("XDG_RUNTIME_DIR");
    fs::permissions(fallback, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    EXPECT_EQ(DebugViewSocketPath(false), "");
    EXPECT_EQ(folderMode(fallback), 0705); // looking changes nothing
    EXPECT_EQ(DebugViewSocketPath(true), fallback + "/" + kDebugViewSocketName);
    EXPECT_EQ(folderMode(fallback), 0700);

    // A relative runtime folder is ignored; a path too long for a socket gives none.
    env.set("XDG_RUNTIME_DIR", "relative/runtime");
    EXPECT_EQ(DebugViewSocketPath(), fallback + "/" + kDebugViewSocketName);
    const std::string deep = tmp.str() + "/" + std::string(120, 'd');
    fs::create_directories(deep);
    fs::permissions(deep, fs::perms::owner_all, fs::perm_options::replace);
    env.set("XDG_RUNTIME_DIR", deep);
    EXPECT_EQ(DebugViewSocketPath(), "");
}

TEST_F(DebugViewTest, OneViewerPerSocketAndLeftoversAreReplaced)
{
    {
        TDebugViewListener first(socketPath());
        try {
            TDebugViewListener second(socketPath());
            ADD_FAILURE() << "a second viewer took the socket";
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(std::string(e.what()), "another viewer is already listening on " + socketPath());
        }
        EXPECT_TRUE(first.StillReachable());
    }
    EXPECT_FALSE(fs::exists(socketPath()));

    // A socket file left by a viewer that ended without removing it.
    {
        const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath().c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        close(fd);
    }
    ASSERT_TRUE(fs::exists(socketPath()));
    EXPECT_FALSE(TUnixDebugViewer().FindViewer());
    TDebugViewListener listener(socketPath());
    EXPECT_TRUE(TUnixDebugViewer().FindViewer());
}

TEST_F(DebugViewTest, TheViewerEndsWhenItsSocketIsRemoved)
{
    QProcess viewer;
    startViewer(viewer, {});
    fs::remove(socketPath());
    ASSERT_TRUE(viewer.waitForFinished(10000));
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0);
}

TEST(DebugViewCommandLineTest, HelpVersionAndWrongArguments)
{
    struct Case {
        QStringList args;
        int exitCode;
        const char *stdoutStart; // "" for none
        const char *stderrStart;
    } cases[] = {
        {{"--help"}, 0, "usage: quorvane-debugview [--once N]\n", ""},
        {{"--version"}, 0, "quorvane-debugview " QV_VERSION_TEXT, ""},
        {{"-h"}, 0, "usage: quorvane-debugview [--once N]\n", ""},
        {{"--bogus"}, 2, "", "quorvane-debugview: unknown option --bogus\nusage: quorvane-debugview"},
        {{"extra"}, 2, "", "quorvane-debugview: takes no arguments: extra\nusage:"},
        {{"--", "extra"}, 2, "", "quorvane-debugview: takes no arguments: extra\nusage:"},
        {{"--once", "0"}, 2, "", "quorvane-debugview: --once needs a positive number\nusage:"},
        {{"--once=x"}, 2, "", "quorvane-debugview: --once needs a positive number\nusage:"},
        {{"--once"}, 2, "", "quorvane-debugview: --once needs a positive number\nusage:"},
    };
    for (const auto &c : cases) {
        QProcess p;
        p.start(kViewer, c.args);
        ASSERT_TRUE(p.waitForFinished(10000));
        const std::string joined = c.args.join(' ').toStdString();
        EXPECT_EQ(p.exitCode(), c.exitCode) << joined;
        const QByteArray out = p.readAllStandardOutput(), err = p.readAllStandardError();
        if (*c.stdoutStart) EXPECT_TRUE(out.startsWith(c.stdoutStart)) << joined << ": " << out.toStdString();
        else EXPECT_TRUE(out.isEmpty()) << joined;
        if (*c.stderrStart) EXPECT_TRUE(err.startsWith(c.stderrStart)) << joined << ": " << err.toStdString();
        else EXPECT_TRUE(err.isEmpty()) << joined;
    }
}

} // namespace
