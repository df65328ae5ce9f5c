#pragma once
// One ink window per user and display: the running window listens on a local socket in
// $XDG_RUNTIME_DIR; a second start asks it to show itself and ends, and quorvane-run
// hands it application operations.
#include "exec/LaunchServices.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>

class QLocalServer;
class QLockFile;

// The socket of the current user and X display.
QString InstanceSocketPath();

// Sends one request line to a running window and waits for its answer; true when a
// window answered "ok".
bool SendToRunningInstance(const QString &socketPath, const QString &request, int timeoutMs = 3000);

// The running window's end of the channel.
class TInstanceServer : public QObject {
    Q_OBJECT
public:
    explicit TInstanceServer(QObject *parent = nullptr);
    ~TInstanceServer() override;

    // Claims the socket unless a running window answers on it; false when one does (it
    // has then been asked to show itself). Starts of the same user and display are
    // serialized by a lock file beside the socket.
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
class TRemoteMainForm : public IMainForm {
public:
    explicit TRemoteMainForm(QString socketPath) : FSocketPath(std::move(socketPath)) {}
    // Throws std::runtime_error when no ink window took the operation.
    void RunAppOperation(const std::string &operation) override;
    bool IsForegroundWindow() override { return false; }
    void ActivateNextWindow() override {}

private:
    QString FSocketPath;
};
