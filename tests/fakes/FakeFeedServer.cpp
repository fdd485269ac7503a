/*
 * Serves canned HTTP answers from memory to clients on the loopback address. serve() and
 * redirect() fill a table keyed by path. onNewConnection gives each accepted socket its own
 * receive buffer, and onReadyRead takes each complete request head out of that buffer, logs its
 * path and writes a 200, 302 or 404 answer. Because each socket has its own buffer, a request
 * split over several reads, or several requests in one read, are still answered whole and in
 * order.
 */
#include "fakes/FakeFeedServer.h"

#include <QTcpSocket>

namespace orvella {

FakeFeedServer::FakeFeedServer(QObject *parent)
    : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, &FakeFeedServer::onNewConnection);
}

FakeFeedServer::~FakeFeedServer()
{
    // keys() returns a copy, so entries that the disconnected handler removes during abort()
    // cannot upset this loop.
    for (QTcpSocket *socket : buffers.keys())
        socket->abort();
}

bool FakeFeedServer::listen(quint16 port)
{
    // Binds to loopback only. Port 0 lets the system pick a free port, which url() then reads
    // back.
    return server.listen(QHostAddress::LocalHost, port);
}

QUrl FakeFeedServer::url(const QString &path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    // serverPort() is 0 until listen() succeeds, so listen() must come first.
    url.setPort(server.serverPort());
    url.setPath(path);
    return url;
}

void FakeFeedServer::serve(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    // Serving the same path again replaces its earlier answer.
    files.insert(path, File{body, contentType, 200, {}});
}

void FakeFeedServer::redirect(const QString &path, const QByteArray &location)
{
    // The location is sent as the Location header exactly as given, with an empty body.
    files.insert(path, File{{}, {}, 302, location});
}

void FakeFeedServer::onNewConnection()
{
    // Takes every pending connection, since one newConnection signal can stand for several.
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers.remove(socket);
            // deleteLater rather than delete, because the socket is still emitting the signal that
            // led here.
            socket->deleteLater();
        });
    }
}

void FakeFeedServer::onReadyRead(QTcpSocket *socket)
{
    // The entry already exists from onNewConnection, so operator[] only looks it up.
    QByteArray &buffer = buffers[socket];
    buffer.append(socket->readAll());
    // Requests without a body (GET), answered in order; the connection stays
    // open for the next one, as clients expect.
    qsizetype end;
    // Each pass answers one complete head, and a partial head waits for the next readyRead. For
    // example, "GET /a HTTP/1.1\r\n\r\nGET /b" answers /a and keeps "GET /b".
    while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
        // The request line is the text up to the first CRLF, split on spaces into method, target
        // and version.
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        // end + 4 drops the head together with its blank-line terminator.
        buffer.remove(0, end + 4);
        const QString path =
            requestLine.size() >= 2 ? QUrl(QString::fromLatin1(requestLine.at(1))).path() : QString();
        requests.append(path);
        Q_EMIT requestReceived(path);

        const auto found = files.constFind(path);
        QByteArray head;
        QByteArray body;
        if (found == files.constEnd()) {
            body = "not found";
            head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n";
        } else if (found->status == 302) {
            head = "HTTP/1.1 302 Found\r\nLocation: " + found->location + "\r\n";
        } else {
            body = found->body;
            head = "HTTP/1.1 200 OK\r\nContent-Type: " + found->contentType + "\r\n";
        }
        // Content-Length is always sent, 0 for a redirect, so a client on the kept-open connection
        // knows where each answer ends.
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        socket->write(head + body);
    }
}

} // namespace orvella
