#pragma once
#include "platform/session/ISessionEnd.h"

#include <QString>

class QDBusConnection;

// Ends the session over D-Bus, never forcing applications closed:
//  1. when a desktop session manager owns its name on the session bus (the running
//     desktop's first, from XDG_CURRENT_DESKTOP), it is asked, so that applications can
//     save their work or object: GNOME (org.gnome.SessionManager: Logout(1), Shutdown,
//     Reboot), KDE Plasma (org.kde.Shutdown: logout, logoutAndShutdown,
//     logoutAndReboot; older Plasma org.kde.ksmserver: logout(0, type, -1)) or Xfce
//     (org.xfce.SessionManager: Logout(false, true), Shutdown(true), Restart(true));
//     its answer decides;
//  2. otherwise systemd-logind on the system bus: TerminateSession of the caller's
//     session (XDG_SESSION_ID, else the session of this process), or PowerOff(true) /
//     Reboot(true) after CanPowerOff / CanReboot answered "yes" or "challenge"; any other
//     answer fails without asking. The variants that ignore inhibitors are never used.
class TDBusSessionEnd : public ISessionEnd {
public:
    // The process's own session and system buses.
    TDBusSessionEnd();
    // The buses at these addresses.
    TDBusSessionEnd(const QString &sessionBusAddress, const QString &systemBusAddress);
    ~TDBusSessionEnd() override;
    TDBusSessionEnd(const TDBusSessionEnd &) = delete;
    TDBusSessionEnd &operator=(const TDBusSessionEnd &) = delete;

    bool End(TSessionEnd what) override;

    // How long a session manager or logind may take to answer a request.
    int ReplyTimeoutMs = 60000;

private:
    QDBusConnection sessionBus() const;
    QDBusConnection systemBus() const;
    bool askSessionManager(const QDBusConnection &bus, TSessionEnd what, bool &answered) const;
    bool askLogind(const QDBusConnection &bus, TSessionEnd what) const;

    QString FSessionAddress, FSystemAddress; // empty: the process's own buses
    QString FSessionName, FSystemName;       // connection names for explicit addresses
};
