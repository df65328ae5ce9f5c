/*
 * Ends a session or the machine's run over D-Bus. End first turns to a session manager on the
 * session bus: the known managers are ordered with those of the desktops named in
 * XDG_CURRENT_DESKTOP first, and the first one whose name is registered gets a single blocking
 * call whose reply decides. Only when no manager is registered, or the session bus is unreachable,
 * does End turn to logind on the system bus. Buses given by address are opened under connection
 * names unique to each object in the process, and they are closed in the destructor.
 */
#include "DBusSessionEnd.h"

#include "base/StrUtil.h"

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariant>

#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

// One session manager's D-Bus name, object path and interface; the desktop name only decides the
// order in which managers are tried.
struct TSessionManagerApi {
    const char *Desktop; // as named in XDG_CURRENT_DESKTOP
    const char *Service;
    const char *Path;
    const char *Interface;
};

const std::vector<TSessionManagerApi> &sessionManagers()
{
    // Both KDE entries name the same desktop, so when both services are registered, table order
    // puts org.kde.Shutdown first.
    static const std::vector<TSessionManagerApi> list = {
        {"GNOME", "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager"},
        {"KDE", "org.kde.Shutdown", "/Shutdown", "org.kde.Shutdown"},
        {"KDE", "org.kde.ksmserver", "/KSMServer", "org.kde.KSMServerInterface"},
        {"XFCE", "org.xfce.SessionManager", "/org/xfce/SessionManager", "org.xfce.Session.Manager"},
    };
    return list;
}

// Matches desktop against each colon-separated, trimmed name of XDG_CURRENT_DESKTOP, ignoring
// ASCII case, so "ubuntu:GNOME" matches "GNOME"; an unset variable gives false.
bool runningDesktop(const char *desktop)
{
    const char *v = std::getenv("XDG_CURRENT_DESKTOP");
    if (!v) return false;
    for (const auto &d : SplitByChar(v, ':'))
        if (SameTextAscii(Trim(d), desktop)) return true;
    return false;
}

// The request of one session manager for one kind of ending.
QDBusMessage sessionManagerCall(const TSessionManagerApi &api, TSessionEnd what)
{
    const QString service = QString::fromLatin1(api.Service);
    // Builds a call on the manager's own path and interface; args default to none.
    auto call = [&](const char *method, const QVariantList &args = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            service, QString::fromLatin1(api.Path), QString::fromLatin1(api.Interface), QString::fromLatin1(method));
        m.setArguments(args);
        return m;
    };
    // The method set is chosen by service name, and the last branch serves the Xfce entry.
    if (service == QLatin1String("org.gnome.SessionManager")) {
        switch (what) {
        case TSessionEnd::Logout:
            return call("Logout", {QVariant::fromValue(uint(1))}); // 1: no dialog, inhibitors kept
        case TSessionEnd::PowerOff: return call("Shutdown");
        case TSessionEnd::Reboot: return call("Reboot");
        }
    } else if (service == QLatin1String("org.kde.Shutdown")) {
        switch (what) {
        case TSessionEnd::Logout: return call("logout");
        case TSessionEnd::PowerOff: return call("logoutAndShutdown");
        case TSessionEnd::Reboot: return call("logoutAndReboot");
        }
    } else if (service == QLatin1String("org.kde.ksmserver")) {
        // logout(confirm 0 = no, type 0 log out / 1 reboot / 2 halt, mode -1 = user's default)
        const int type = what == TSessionEnd::Logout ? 0 : what == TSessionEnd::Reboot ? 1 : 2;
        return call("logout", {0, type, -1});
    } else {
        switch (what) {
        case TSessionEnd::Logout: return call("Logout", {false, true}); // no dialog, save allowed
        case TSessionEnd::PowerOff: return call("Shutdown", {true});
        case TSessionEnd::Reboot: return call("Restart", {true});
        }
    }
    // Reached only for a TSessionEnd value outside the three cases, and gives an invalid message.
    return QDBusMessage();
}

// The name, object path and manager interface of systemd-logind.
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");

QDBusMessage logindCall(const QString &method, const QVariantList &args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(kLogind, kLogindPath, kLogindManager, method);
    m.setArguments(args);
    return m;
}

// Shared by all objects so that each gets its own connection names; the atomic add gives
// concurrent constructions different numbers.
QAtomicInt connectionCounter;

} // namespace

TDBusSessionEnd::TDBusSessionEnd() = default;

// With n = 3, the names become qv-session-end-session-3 and qv-session-end-system-3, which keeps
// two objects from sharing one named Qt connection.
TDBusSessionEnd::TDBusSessionEnd(const QString &sessionBusAddress, const QString &systemBusAddress)
    : FSessionAddress(sessionBusAddress),
      FSystemAddress(systemBusAddress)
{
    const int n = connectionCounter.fetchAndAddRelaxed(1);
    FSessionName = QStringLiteral("qv-session-end-session-%1").arg(n);
    FSystemName = QStringLiteral("qv-session-end-system-%1").arg(n);
}

// Only the named connections are closed; the process's default buses are left open.
TDBusSessionEnd::~TDBusSessionEnd()
{
    if (!FSessionAddress.isEmpty()) QDBusConnection::disconnectFromBus(FSessionName);
    if (!FSystemAddress.isEmpty()) QDBusConnection::disconnectFromBus(FSystemName);
}

// connectToBus with a name that is already open returns that connection, so repeated calls do not
// open new ones.
QDBusConnection TDBusSessionEnd::sessionBus() const
{
    if (FSessionAddress.isEmpty()) return QDBusConnection::sessionBus();
    return QDBusConnection::connectToBus(FSessionAddress, FSessionName);
}

QDBusConnection TDBusSessionEnd::systemBus() const
{
    if (FSystemAddress.isEmpty()) return QDBusConnection::systemBus();
    return QDBusConnection::connectToBus(FSystemAddress, FSystemName);
}

// A registered session manager's reply is final, even a refusal. On Xfce with
// org.xfce.SessionManager registered, a refused Logout returns false without TerminateSession
// being tried.
bool TDBusSessionEnd::End(TSessionEnd what)
{
    const QDBusConnection session = sessionBus();
    if (session.isConnected()) {
        bool answered = false;
        const bool ok = askSessionManager(session, what, answered);
        if (answered) return ok;
    }
    const QDBusConnection system = systemBus();
    if (!system.isConnected()) return false;
    return askLogind(system, what);
}

// Sets answered as soon as any manager's name is registered, and only that first manager is asked.
bool TDBusSessionEnd::askSessionManager(const QDBusConnection &bus, TSessionEnd what, bool &answered) const
{
    answered = false;
    QDBusConnectionInterface *names = bus.interface();
    // Without the bus daemon interface no name can be checked, so End falls back to logind.
    if (!names) return false;
    std::vector<TSessionManagerApi> order;
    for (const auto &api : sessionManagers())
        if (runningDesktop(api.Desktop)) order.push_back(api);
    for (const auto &api : sessionManagers())
        if (!runningDesktop(api.Desktop)) order.push_back(api);
    for (const auto &api : order) {
        const auto registered = names->isServiceRegistered(QString::fromLatin1(api.Service));
        // A failed name query counts as not registered.
        if (!registered.isValid() || !registered.value()) continue;
        answered = true;
        // Waits up to ReplyTimeoutMs, since the manager answers only after it has dealt with the
        // applications and the user.
        const QDBusMessage reply = bus.call(sessionManagerCall(api, what), QDBus::Block, ReplyTimeoutMs);
        return reply.type() == QDBusMessage::ReplyMessage;
    }
    return false;
}

bool TDBusSessionEnd::askLogind(const QDBusConnection &bus, TSessionEnd what) const
{
    if (what == TSessionEnd::Logout) {
        // XDG_SESSION_ID names the session directly; otherwise logind is asked for the session of
        // this process's PID, and then for that session object's Id property.
        QString id = QString::fromLocal8Bit(qgetenv("XDG_SESSION_ID"));
        if (id.isEmpty()) {
            const QDBusMessage path = bus.call(logindCall(QStringLiteral("GetSessionByPID"), {uint(getpid())}));
            if (path.type() != QDBusMessage::ReplyMessage || path.arguments().isEmpty()) return false;
            QDBusMessage get = QDBusMessage::createMethodCall(
                kLogind, path.arguments().at(0).value<QDBusObjectPath>().path(),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
            get.setArguments({QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Id")});
            const QDBusMessage value = bus.call(get);
            if (value.type() != QDBusMessage::ReplyMessage || value.arguments().isEmpty()) return false;
            id = value.arguments().at(0).value<QDBusVariant>().variant().toString();
            if (id.isEmpty()) return false;
        }
        // Ends only this one session.
        return bus.call(logindCall(QStringLiteral("TerminateSession"), {id}), QDBus::Block, ReplyTimeoutMs).type() ==
               QDBusMessage::ReplyMessage;
    }

    const bool reboot = what == TSessionEnd::Reboot;
    // The Can query uses the default call timeout and only checks permission; its answer is a
    // string such as "yes" or "no".
    const QDBusMessage can = bus.call(logindCall(reboot ? QStringLiteral("CanReboot") : QStringLiteral("CanPowerOff")));
    if (can.type() != QDBusMessage::ReplyMessage || can.arguments().isEmpty()) return false;
    const QString answer = can.arguments().at(0).toString();
    if (answer != QLatin1String("yes") && answer != QLatin1String("challenge")) return false;
    // interactive = true: the user may be asked to authenticate.
    const QDBusMessage done =
        bus.call(logindCall(reboot ? QStringLiteral("Reboot") : QStringLiteral("PowerOff"), {true}), QDBus::Block,
                 ReplyTimeoutMs);
    // Success means logind replied without error.
    return done.type() == QDBusMessage::ReplyMessage;
}
