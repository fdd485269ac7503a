/*
 * Decides which process is primary through a lock file, and carries requests from later processes
 * to it over a local socket in a per-user folder. The constructor fixes both paths. claim takes
 * the lock, and listen opens the server only for the lock holder. acceptConnection reads each
 * QDataStream-encoded argument list and writes back an exit code and text. request is the sending
 * side: it connects, retrying until the deadline, writes the list and waits for the full reply.
 */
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
    // Without a runtime location, the folder falls back to one under the temp path that carries
    // the user ID, so users on one machine do not share a socket.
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
    // Owner-only access to the folder keeps other users away from the lock and the socket inside
    // it.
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
    // Only the lock holder serves; a secondary calling this gets false and opens no socket.
    if (!lock->isLocked())
        return false;
    // A socket file left by a process that died would make listen fail, so it is removed first;
    // holding the lock means no live primary owns it.
    QLocalServer::removeServer(serverName);
    server = new QLocalServer(this);
    // UserAccessOption limits connections to the same user.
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
    // Drains every pending connection, since one newConnection signal may stand for several.
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        // Each socket deletes itself once the peer disconnects.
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
            // An incomplete list rolls the stream back, so the bytes stay buffered for the next
            // readyRead.
            if (!in.commitTransaction())
                return;
            InstanceReply reply;
            if (requestHandler)
                reply = requestHandler->handleRequest(arguments);
            else
                Q_EMIT argumentsReceived(arguments);
            QByteArray answer;
            QDataStream out(&answer, QIODevice::WriteOnly);
            // The reply is a qint32 exit code followed by the text, the order in which request
            // reads them.
            out << qint32(reply.exitCode) << reply.output;
            socket->write(answer);
            socket->flush();
        });
    }
}

std::optional<InstanceReply> SingleInstance::request(const QStringList &arguments, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The clamp keeps every wait bounded and positive. remainingTime gives 0 once the deadline has
    // expired and -1 for a deadline without end, and the waitFor calls would read -1 as waiting
    // forever.
    const auto remaining = [&deadline] { return int(qMax<qint64>(1, deadline.remainingTime())); };
    // The primary may hold the lock a moment before it listens: retry briefly.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName);
        if (socket.waitForConnected(remaining())) {
            QByteArray message;
            QDataStream out(&message, QIODevice::WriteOnly);
            out << arguments;
            socket.write(message);
            // A write that cannot finish gives up without trying to connect again.
            if (!socket.waitForBytesWritten(remaining()))
                return std::nullopt;
            // Wait for the whole answer so nothing is lost when we exit.
            QDataStream in(&socket);
            while (!deadline.hasExpired()) {
                // This fails only when no new data came and none is left buffered from an earlier
                // read.
                if (!socket.waitForReadyRead(remaining()) && socket.bytesAvailable() == 0)
                    return std::nullopt;
                in.startTransaction();
                qint32 exitCode = 0;
                QString output;
                in >> exitCode >> output;
                // A partial reply rolls back, and the loop waits for more until the deadline.
                if (in.commitTransaction()) {
                    socket.disconnectFromServer();
                    return InstanceReply{int(exitCode), output};
                }
                if (socket.bytesAvailable() > maxMessageBytes)
                    return std::nullopt;
            }
            return std::nullopt;
        }
        // A failed connect waits 50 ms before the next try.
        QThread::msleep(50);
    }
    return std::nullopt;
}

} // namespace orvella
