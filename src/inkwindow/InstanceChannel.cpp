#include "InstanceChannel.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The private folder for the socket when there is no runtime folder: made with 0700
// when missing; an existing one is used only when it is a real folder of this user
// (then made 0700 should it be wider). Empty when it cannot be trusted.
QString privateFolder()
{
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("quorvane-%1").arg(geteuid()));
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return {};
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    const bool ours = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
                      ((st.st_mode & 07777) == 0700 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return ours ? path : QString();
}

} // namespace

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

    QString folder = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (folder.isEmpty() || !QDir(folder).exists()) folder = privateFolder();
    if (folder.isEmpty()) return {};
    return QDir(folder).filePath(QStringLiteral("quorvane-deza%1.socket").arg(key));
}

bool PeerIsOwnUser(qintptr fd)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (fd < 0 || ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == geteuid();
}

bool SendToRunningInstance(const QString &socketPath, const QString &request, int timeoutMs)
{
    if (socketPath.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs)) return false;
    if (!PeerIsOwnUser(socket.socketDescriptor())) return false; // someone else's listener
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
    if (socketPath.isEmpty()) return true; // no trusted place for the channel
    QLockFile lock(socketPath + QStringLiteral(".lock"));
    lock.tryLock(5000); // a start that cannot get the lock goes on without it
    if (SendToRunningInstance(socketPath, QStringLiteral("show"))) return false;

    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath);        // a socket left by a program that died
    if (!FServer->listen(socketPath)) return true; // run without the channel
    connect(FServer, &QLocalServer::newConnection, this, &TInstanceServer::Serve);
    return true;
}

void TInstanceServer::Serve()
{
    while (QLocalSocket *socket = FServer->nextPendingConnection()) {
        if (!PeerIsOwnUser(socket->socketDescriptor())) {
            socket->abort(); // another user's connection gets no answer and is not acted on
            socket->deleteLater();
            continue;
        }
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
