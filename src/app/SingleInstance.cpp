#include "app/SingleInstance.h"

#include "platform/Trace.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace orvella {
namespace {

// Bounds what a peer can make us buffer; a few URLs are far below it.
constexpr qint64 maxMessageBytes = 64 * 1024;

QString defaultRuntimeDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/orvella-") + QString::number(::getuid());
    return dir;
}

} // namespace

SingleInstance::SingleInstance(const QString &runtimeDir, QObject *parent)
    : QObject(parent)
{
    const QString dir = runtimeDir.isEmpty() ? defaultRuntimeDir() : runtimeDir;
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    serverName = dir + QStringLiteral("/orvella.socket");
    lock = std::make_unique<QLockFile>(dir + QStringLiteral("/orvella.lock"));
    lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    // The lock decides who is primary; a lock left by a dead process is stale
    // (its PID is gone) and is taken over.
    return lock->isLocked() || lock->tryLock(0);
}

bool SingleInstance::listen()
{
    if (!lock->isLocked())
        return false;
    QLocalServer::removeServer(serverName);
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(serverName)) {
        trace(QStringLiteral("[SingleInstance] cannot listen: ") + server->errorString());
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > maxMessageBytes) {
                socket->abort();
                return;
            }
            QDataStream in(socket);
            in.startTransaction();
            QStringList arguments;
            in >> arguments;
            if (!in.commitTransaction())
                return;
            socket->write("ok");
            socket->flush();
            Q_EMIT argumentsReceived(arguments);
        });
    }
}

bool SingleInstance::sendToPrimary(const QStringList &arguments, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The primary may hold the lock a moment before it listens: retry briefly.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
            QByteArray message;
            QDataStream out(&message, QIODevice::WriteOnly);
            out << arguments;
            socket.write(message);
            if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
                return false;
            // Wait for the acknowledgement so the message is not lost when we exit.
            const bool acknowledged = socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            socket.disconnectFromServer();
            return acknowledged;
        }
        QThread::msleep(50);
    }
    return false;
}

} // namespace orvella
