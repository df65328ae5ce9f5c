#include "InstanceChannel.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>

#include <stdexcept>

#include <unistd.h>

QString InstanceSocketPath()
{
    // The display name without its screen number: ":0.0" and ":0" are one display.
    QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    const int colon = display.lastIndexOf(QLatin1Char(':'));
    const int dot = display.indexOf(QLatin1Char('.'), colon < 0 ? 0 : colon);
    if (colon >= 0 && dot > colon) display.truncate(dot);
    QString key;
    for (QChar c : display) key += (c.isLetterOrNumber() || c == QLatin1Char('.')) ? c : QLatin1Char('_');
    if (key.isEmpty()) key = QStringLiteral("nodisplay");

    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("quorvane-deza%1.socket").arg(key));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("quorvane-deza-%1%2.socket").arg(getuid()).arg(key));
}

bool SendToRunningInstance(const QString &socketPath, const QString &request, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(request.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs)) return false;
        answer += socket.readAll();
    }
    return answer.startsWith("ok\n");
}

TInstanceServer::TInstanceServer(QObject *parent) : QObject(parent) {}

TInstanceServer::~TInstanceServer() = default;

bool TInstanceServer::ClaimOrSignal(const QString &socketPath)
{
    QLockFile lock(socketPath + QStringLiteral(".lock"));
    lock.tryLock(5000); // a start that cannot get the lock goes on without it
    if (SendToRunningInstance(socketPath, QStringLiteral("show"))) return false;

    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath); // a socket left by a program that died
    if (!FServer->listen(socketPath)) return true; // run without the channel
    connect(FServer, &QLocalServer::newConnection, this, &TInstanceServer::Serve);
    return true;
}

void TInstanceServer::Serve()
{
    while (QLocalSocket *socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QLocalSocket> guard(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
            if (!guard || !guard->canReadLine()) return;
            const QString line = QString::fromUtf8(guard->readLine()).trimmed();
            guard->write("ok\n");
            guard->flush();
            guard->disconnectFromServer();
            // Acted on after answering, so a dialog the operation opens keeps no
            // caller waiting.
            if (line == QLatin1String("show")) emit ShowRequested();
            else if (line.startsWith(QLatin1String("op "))) emit AppOperationRequested(line.mid(3));
        });
    }
}

void TRemoteMainForm::RunAppOperation(const std::string &operation)
{
    QString name = QString::fromStdString(operation);
    name.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (!SendToRunningInstance(FSocketPath, QStringLiteral("op ") + name))
        throw std::runtime_error("no running ink window");
}
