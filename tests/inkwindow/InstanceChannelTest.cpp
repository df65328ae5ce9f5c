// The one-instance channel between two starts of the program.
#include "inkwindow/InstanceChannel.h"

#include "common/EventLoop.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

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

} // namespace
