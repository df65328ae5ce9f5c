// The one-instance channel between two starts of the program.
#include "inkwindow/InstanceChannel.h"

#include "common/EventLoop.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(InstanceChannel, SecondStartSignalsTheFirstAndOperationsReachIt)
{
    TempDir runtime;
    const QString path = QString::fromStdString(runtime.str()) + "/instance.socket";
    TInstanceServer first;
    ASSERT_TRUE(first.ClaimOrSignal(path));
    QSignalSpy shown(&first, &TInstanceServer::ShowRequested);
    QSignalSpy ops(&first, &TInstanceServer::AppOperationRequested);

    // The other side blocks on its answer, so it runs on a thread of its own.
    auto onThread = [](const std::function<bool()> &fn) {
        std::atomic<int> result{-1};
        std::thread t([&] { result = fn() ? 1 : 0; });
        WaitUntil([&] { return result.load() >= 0; });
        t.join();
        return result.load() == 1;
    };
    EXPECT_FALSE(onThread([&] {
        TInstanceServer second;
        return second.ClaimOrSignal(path);
    }));
    EXPECT_TRUE(WaitUntil([&] { return shown.count() == 1; }));

    EXPECT_TRUE(onThread([&] {
        TRemoteMainForm remote(path);
        remote.RunAppOperation(" Internal:Quorvane_Exit\n");
        return true;
    }));
    ASSERT_TRUE(WaitUntil([&] { return ops.count() == 1; }));
    EXPECT_EQ(ops.at(0).at(0).toString(), " Internal:Quorvane_Exit");

    // Without a running window an operation fails.
    TRemoteMainForm nobody(QString::fromStdString(runtime.str()) + "/none.socket");
    EXPECT_THROW(nobody.RunAppOperation("Internal:Quorvane_Exit"), std::runtime_error);
}

// A program of another user: python as "nobody", without any access of ours.
QProcess *StartAsOtherUser(const QString &script, const QStringList &args)
{
    auto *p = new QProcess;
    p->start(QStringLiteral("setpriv"),
             QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c", script} + args);
    return p;
}

const char *kOtherListener = R"(
import socket, sys, os
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1]); s.listen(4)
os.chmod(sys.argv[1], 0o777)
open(sys.argv[1] + ".up", "w").close()
while True:
    c, _ = s.accept()
    try:
        c.recv(100); c.sendall(b"ok\n")
    except OSError:
        pass
    c.close()
)";

const char *kOtherClient = R"(
import socket, sys
c = socket.socket(socket.AF_UNIX)
c.connect(sys.argv[1])
c.settimeout(3)
try:
    c.sendall(b"show\nop Internal:Quorvane_Exit\n")
    print(repr(c.recv(100)))
except OSError:
    print("no answer")
)";

// Another user's listener on the socket, and another user's requests to ours: neither
// is trusted. Being another user takes root; elsewhere this case is skipped.
TEST(InstanceChannel, OnlyTheOwnUserIsTrustedOnEitherSide)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
    TempDir tmp;
    const std::string open = tmp.str() + "/shared";
    std::filesystem::create_directory(open);
    std::filesystem::permissions(tmp.path(), std::filesystem::perms(0755));
    std::filesystem::permissions(open, std::filesystem::perms(01777));

    const QString theirs = QString::fromStdString(open + "/theirs.socket");
    std::unique_ptr<QProcess> listener(StartAsOtherUser(kOtherListener, {theirs}));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(open + "/theirs.socket.up"); }, 10000))
        << listener->readAllStandardError().toStdString();
    EXPECT_FALSE(SendToRunningInstance(theirs, QStringLiteral("show"), 2000));
    TRemoteMainForm remote(theirs);
    EXPECT_THROW(remote.RunAppOperation("Internal:Quorvane_Exit"), std::runtime_error);
    listener->kill();
    listener->waitForFinished();

    const QString ours = QString::fromStdString(open + "/ours.socket");
    TInstanceServer server;
    ASSERT_TRUE(server.ClaimOrSignal(ours));
    QSignalSpy shown(&server, &TInstanceServer::ShowRequested);
    QSignalSpy ops(&server, &TInstanceServer::AppOperationRequested);
    ::chmod(ours.toLocal8Bit().constData(), 0777); // as if the socket were reachable by all
    std::unique_ptr<QProcess> client(StartAsOtherUser(kOtherClient, {ours}));
    ASSERT_TRUE(WaitUntil([&] { return client->state() == QProcess::NotRunning; }, 10000));
    const std::string answer = client->readAllStandardOutput().toStdString();
    EXPECT_TRUE(answer == "no answer\n" || answer == "b''\n") << answer << client->readAllStandardError().toStdString();
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(ops.count(), 0);
}

// Without a runtime folder the socket goes to a folder of the user's own, never to a
// name in the shared temporary folder that anyone could take first.
TEST(InstanceChannel, WithoutARuntimeFolderAPrivateFolder)
{
    TempDir tmp;
    ScopedEnv env;
    env.unset("XDG_RUNTIME_DIR");
    env.set("TMPDIR", tmp.str());
    env.set("DISPLAY", ":7.0");
    const std::string folder = tmp.str() + "/quorvane-" + std::to_string(geteuid());
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms(0755)); // left wide by someone

    const QString path = InstanceSocketPath();
    EXPECT_EQ(path.toStdString(), folder + "/quorvane-deza_7.socket");
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // A folder of that name that is a link, or (as root can show) another user's, is not used.
    std::filesystem::remove(folder);
    std::filesystem::create_directory(tmp.str() + "/elsewhere");
    std::filesystem::create_directory_symlink(tmp.str() + "/elsewhere", folder);
    EXPECT_TRUE(InstanceSocketPath().isEmpty());
    TInstanceServer server;
    EXPECT_TRUE(server.ClaimOrSignal(InstanceSocketPath())); // runs without the channel
    EXPECT_FALSE(SendToRunningInstance(InstanceSocketPath(), QStringLiteral("show")));
    if (geteuid() == 0) {
        std::filesystem::remove(folder);
        std::filesystem::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        EXPECT_TRUE(InstanceSocketPath().isEmpty());
    }
}

} // namespace
