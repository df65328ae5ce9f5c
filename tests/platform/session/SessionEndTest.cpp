// Session end against stand-in session managers and logind that the test registers on
// the private buses of the test environment. Every case first makes sure that both
// buses are that environment's own: on the real system bus a single stray call would
// power off or restart the machine.
#include "common/TempDir.h"
#include "platform/session/DBusSessionEnd.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// Answers every call made to one object path and records it as
// "Interface.Member(arg, arg...)".
class StandIn : public QDBusVirtualObject {
public:
    // Reply arguments per member name; a member without an entry gets an empty reply.
    std::map<QString, QVariantList> replies; // member -> reply arguments
    // Error name per member; an entry here takes precedence over any reply.
    std::map<QString, QString> errors;       // member -> error name

    QString introspect(const QString &) const override { return QString(); }
    // Records the call, then answers it with the member's error if one is set, or else with its
    // reply arguments or none. Returning true marks every message as handled.
    bool handleMessage(const QDBusMessage &m, const QDBusConnection &c) override
    {
        QStringList args;
        // Arguments are recorded through QVariant::toString, so a bool shows as true and a PID as
        // a number.
        for (const QVariant &a : m.arguments()) args << a.toString();
        {
            // calls() takes the same mutex, so reading the record never overlaps a write to it.
            std::lock_guard<std::mutex> g(FMutex);
            FCalls << m.interface() + "." + m.member() + "(" + args.join(", ") + ")";
        }
        if (errors.count(m.member())) c.send(m.createErrorReply(errors[m.member()], QStringLiteral("refused")));
        else c.send(m.createReply(replies.count(m.member()) ? replies[m.member()] : QVariantList{}));
        return true;
    }
    QStringList calls() const
    {
        std::lock_guard<std::mutex> g(FMutex);
        return FCalls;
    }

private:
    // mutable so that the const calls() can lock it.
    mutable std::mutex FMutex;
    QStringList FCalls;
};

// Both bus addresses are sockets below the test environment's folder.
bool onPrivateBuses(std::string &why)
{
    const char *dir = std::getenv("QV_PRIVATE_BUS_DIR");
    // The folder must be an absolute path longer than the root alone; a plain / would accept any
    // socket path.
    if (!dir || dir[0] != '/' || std::string(dir).size() < 2) {
        why = "QV_PRIVATE_BUS_DIR is not set: run the tests through scripts/test-env.sh";
        return false;
    }
    const std::string prefix = std::string("unix:path=") + dir + "/";
    for (const char *var : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"}) {
        const char *v = std::getenv(var);
        // Each address must begin with unix:path= and that folder, and must not contain .., which
        // could climb out of it.
        if (!v || std::string(v).rfind(prefix, 0) != 0 || std::string(v).find("..") != std::string::npos) {
            why = std::string(var) + " is not a bus of the test environment";
            return false;
        }
    }
    return true;
}

class SessionEndTest : public ::testing::Test {
protected:
    ScopedEnv env;
    std::unique_ptr<QDBusConnection> session, system;
    std::vector<std::unique_ptr<StandIn>> standIns;
    std::unique_ptr<TDBusSessionEnd> ender;
    // Gives each test's connections new names, because connectToBus with a name already in use
    // returns that existing connection.
    inline static int counter = 0;

    void SetUp() override
    {
        std::string why;
        // FAIL returns from SetUp here, before any connection is made, and gtest then does not run
        // the test body.
        if (!onPrivateBuses(why)) FAIL() << why; // never run against a real bus
        // Unset so that the real desktop or session does not steer the request; tests set them
        // when they need them.
        env.unset("XDG_CURRENT_DESKTOP");
        env.unset("XDG_SESSION_ID");
        const QString sessionAddress = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        const QString systemAddress = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
        ++counter;
        session = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(sessionAddress, QStringLiteral("standin-session-%1").arg(counter)));
        system = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(systemAddress, QStringLiteral("standin-system-%1").arg(counter)));
        ASSERT_TRUE(session->isConnected() && system->isConnected());
        // The session end gets the two addresses checked above, not the process's default buses.
        ender = std::make_unique<TDBusSessionEnd>(sessionAddress, systemAddress);
    }

    void TearDown() override
    {
        // The session end goes first; then the named connections are dropped, so the next test
        // starts without these registrations.
        ender.reset();
        if (session) QDBusConnection::disconnectFromBus(session->name());
        if (system) QDBusConnection::disconnectFromBus(system->name());
    }

    StandIn &serve(QDBusConnection &bus, const QString &service, const QString &path)
    {
        standIns.push_back(std::make_unique<StandIn>());
        // The object is registered before the name is taken, so a caller that finds the service
        // also finds the object.
        EXPECT_TRUE(bus.registerVirtualObject(path, standIns.back().get()));
        EXPECT_TRUE(bus.registerService(service)) << service.toStdString();
        return *standIns.back();
    }
    StandIn &logind()
    {
        return serve(*system, QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"));
    }

    // Runs the request on a worker thread, as a launch thread does, while this thread
    // serves the stand-ins.
    bool end(TSessionEnd what)
    {
        // The worker sets result before done. This thread keeps handling events in slices of up to
        // 10 ms until done is set, and join orders the result before it is read.
        std::atomic<bool> done{false};
        bool result = false;
        std::thread worker([&] {
            result = ender->End(what);
            done = true;
        });
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        worker.join();
        return result;
    }
};

} // namespace

TEST_F(SessionEndTest, LogindPowersOffAndRebootsOnlyWhenAllowed)
{
    struct Case {
        TSessionEnd what;
        const char *answer;
        bool result;
        // calls lists exactly the calls that this case adds to the record.
        QStringList calls;
    } cases[] = {
        {TSessionEnd::PowerOff,
         "yes",
         true,
         {"org.freedesktop.login1.Manager.CanPowerOff()", "org.freedesktop.login1.Manager.PowerOff(true)"}},
        {TSessionEnd::PowerOff,
         "challenge",
         true,
         {"org.freedesktop.login1.Manager.CanPowerOff()", "org.freedesktop.login1.Manager.PowerOff(true)"}},
        {TSessionEnd::PowerOff, "no", false, {"org.freedesktop.login1.Manager.CanPowerOff()"}},
        {TSessionEnd::Reboot,
         "yes",
         true,
         {"org.freedesktop.login1.Manager.CanReboot()", "org.freedesktop.login1.Manager.Reboot(true)"}},
        {TSessionEnd::Reboot, "na", false, {"org.freedesktop.login1.Manager.CanReboot()"}},
    };
    StandIn &manager = logind();
    // before is where the record stood after the last case, so mid(before) takes only this case's
    // calls.
    int before = 0;
    // challenge is treated like yes, while no and na end the request with false after the Can
    // query.
    for (const auto &c : cases) {
        // Both Can queries get this case's answer, whatever the request.
        manager.replies["CanPowerOff"] = {QString::fromLatin1(c.answer)};
        manager.replies["CanReboot"] = {QString::fromLatin1(c.answer)};
        EXPECT_EQ(end(c.what), c.result) << c.answer;
        EXPECT_EQ(manager.calls().mid(before), c.calls) << c.answer;
        before = manager.calls().size();
    }
}

TEST_F(SessionEndTest, LogindRefusingThePowerOffIsAFailure)
{
    StandIn &manager = logind();
    manager.replies["CanPowerOff"] = {QStringLiteral("yes")};
    // logind says yes but refuses the call itself, and that error makes End return false.
    manager.errors["PowerOff"] = QStringLiteral("org.freedesktop.login1.OperationInProgress");
    EXPECT_FALSE(end(TSessionEnd::PowerOff));
}

TEST_F(SessionEndTest, LogindEndsTheCallersSession)
{
    StandIn &manager = logind();
    // With XDG_SESSION_ID set, its value goes straight to TerminateSession.
    env.set("XDG_SESSION_ID", "c7");
    EXPECT_TRUE(end(TSessionEnd::Logout));
    EXPECT_EQ(manager.calls(), QStringList{"org.freedesktop.login1.Manager.TerminateSession(c7)"});

    // Without the variable, the session of this process is asked for.
    env.unset("XDG_SESSION_ID");
    // The object path of this process's session, as GetSessionByPID will answer it.
    const QString path = QStringLiteral("/org/freedesktop/login1/session/_331");
    manager.replies["GetSessionByPID"] = {QVariant::fromValue(QDBusObjectPath(path))};
    StandIn sessionObject;
    // The Id property comes back as a variant holding 31, which is then passed to
    // TerminateSession.
    sessionObject.replies["Get"] = {QVariant::fromValue(QDBusVariant(QStringLiteral("31")))};
    // Registered on the same system connection as logind, so calls to the session's path reach
    // this local object.
    ASSERT_TRUE(system->registerVirtualObject(path, &sessionObject));
    EXPECT_TRUE(end(TSessionEnd::Logout));
    // mid(1) skips the TerminateSession(c7) call from the first half of the test.
    EXPECT_EQ(manager.calls().mid(1),
              (QStringList{QStringLiteral("org.freedesktop.login1.Manager.GetSessionByPID(%1)").arg(getpid()),
                           "org.freedesktop.login1.Manager.TerminateSession(31)"}));
    EXPECT_EQ(sessionObject.calls(),
              QStringList{"org.freedesktop.DBus.Properties.Get(org.freedesktop.login1.Session, Id)"});
    // The object is a local of this test, so it is unregistered before it is destroyed.
    system->unregisterObject(path);
}

TEST_F(SessionEndTest, NoLogindIsAFailure)
{
    // With no service registered on either bus, both requests fail.
    EXPECT_FALSE(end(TSessionEnd::Reboot));
    EXPECT_FALSE(end(TSessionEnd::Logout));
}

TEST_F(SessionEndTest, ARunningSessionManagerIsAskedInsteadOfLogind)
{
    StandIn &manager = logind();
    manager.replies["CanPowerOff"] = {QStringLiteral("yes")};
    manager.replies["CanReboot"] = {QStringLiteral("yes")};
    // With org.gnome.SessionManager on the session bus, all three requests go to it and logind
    // gets no call, even though it would allow them.
    StandIn &gnome = serve(*session, "org.gnome.SessionManager", "/org/gnome/SessionManager");
    EXPECT_TRUE(end(TSessionEnd::Logout));
    EXPECT_TRUE(end(TSessionEnd::PowerOff));
    EXPECT_TRUE(end(TSessionEnd::Reboot));
    EXPECT_EQ(gnome.calls(), (QStringList{"org.gnome.SessionManager.Logout(1)", "org.gnome.SessionManager.Shutdown()",
                                          "org.gnome.SessionManager.Reboot()"}));
    EXPECT_TRUE(manager.calls().isEmpty());

    // An objection of the session manager stands: logind is not asked instead.
    gnome.errors["Reboot"] = QStringLiteral("org.gnome.SessionManager.NotInRunning");
    EXPECT_FALSE(end(TSessionEnd::Reboot));
    EXPECT_TRUE(manager.calls().isEmpty());
}

TEST_F(SessionEndTest, KdeAndXfceSessionManagers)
{
    // org.kde.Shutdown, alone on the session bus, takes all three requests.
    StandIn &kde = serve(*session, "org.kde.Shutdown", "/Shutdown");
    EXPECT_TRUE(end(TSessionEnd::Logout));
    EXPECT_TRUE(end(TSessionEnd::PowerOff));
    EXPECT_TRUE(end(TSessionEnd::Reboot));
    EXPECT_EQ(kde.calls(), (QStringList{"org.kde.Shutdown.logout()", "org.kde.Shutdown.logoutAndShutdown()",
                                        "org.kde.Shutdown.logoutAndReboot()"}));

    // With two running, the one of the current desktop is asked.
    StandIn &xfce = serve(*session, "org.xfce.SessionManager", "/org/xfce/SessionManager");
    // XDG_CURRENT_DESKTOP set to XFCE picks org.xfce.SessionManager over the org.kde.Shutdown
    // service that is also running.
    env.set("XDG_CURRENT_DESKTOP", "XFCE");
    EXPECT_TRUE(end(TSessionEnd::Logout));
    EXPECT_TRUE(end(TSessionEnd::PowerOff));
    EXPECT_TRUE(end(TSessionEnd::Reboot));
    EXPECT_EQ(xfce.calls(),
              (QStringList{"org.xfce.Session.Manager.Logout(false, true)", "org.xfce.Session.Manager.Shutdown(true)",
                           "org.xfce.Session.Manager.Restart(true)"}));
    // kde's record still holds only its three earlier calls.
    EXPECT_EQ(kde.calls().size(), 3);
}
