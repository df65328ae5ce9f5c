#pragma once
// One ink window per user and display: the running window listens on a local socket in
// $XDG_RUNTIME_DIR; a second start asks it to show itself and ends, and quorvane-run
// hands it application operations. Both ends talk only to a peer of their own user.
#include "exec/LaunchServices.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>

class QLocalServer;
class QLockFile;

// The socket of the current user and X display: in $XDG_RUNTIME_DIR, or without it in a
// private folder of the user's own below the temporary folder ("quorvane-UID", mode
// 0700, made when missing). Empty when that folder is not the user's own (another user
// made it, or it is a link) and so cannot be trusted: the program then runs without
// the channel.
QString InstanceSocketPath();

// True when the peer of the connected local socket `fd` runs as this process's user
// (SO_PEERCRED).
bool PeerIsOwnUser(qintptr fd);

// Sends one request line to a running window and waits for its answer; true when a
// window of this user answered "ok". A listener of another user is not spoken to.
bool SendToRunningInstance(const QString &socketPath, const QString &request, int timeoutMs = 3000);

// The running window's end of the channel.
class TInstanceServer : public QObject {
    Q_OBJECT
public:
    explicit TInstanceServer(QObject *parent = nullptr);
    ~TInstanceServer() override;

    // Claims the socket unless a running window answers on it; false when one does (it
    // has then been asked to show itself). Starts of the same user and display are
    // serialized by a lock file beside the socket. An empty path: no channel, true.
    // Connections of another user are closed unanswered.
    bool ClaimOrSignal(const QString &socketPath);

signals:
    void ShowRequested();
    void AppOperationRequested(const QString &operation);

private:
    void Serve();
    QLocalServer *FServer = nullptr;
};

// The main form as seen by quorvane-run: application operations go to the running ink
// window; without one they fail.
class TRemoteMainForm : public IInkWindow {
public:
    explicit TRemoteMainForm(QString socketPath) : FSocketPath(std::move(socketPath)) {}
    // Throws std::runtime_error when no ink window took the operation.
    void RunAppOperation(const std::string &operation) override;
    bool IsForegroundWindow() override { return false; }
    void ActivateNextWindow() override {}

private:
    QString FSocketPath;
};
