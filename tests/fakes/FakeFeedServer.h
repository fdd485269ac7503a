#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace orvella {

// A real HTTP/1.1 server on 127.0.0.1 that serves an update feed, its
// packages and release notes from memory: one answer per path (body, content
// type, status, or a redirect), 404 for anything else. Connections are kept
// open for further requests, as HTTP/1.1 clients expect.
class FakeFeedServer : public QObject
{
    Q_OBJECT
public:
    struct File
    {
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        int status = 200;
        QByteArray location; // a redirect's target
    };

    explicit FakeFeedServer(QObject *parent = nullptr);
    ~FakeFeedServer() override;

    bool listen(quint16 port = 0);
    QUrl url(const QString &path) const;

    void serve(const QString &path, const QByteArray &body, const QByteArray &contentType);
    void redirect(const QString &path, const QByteArray &location);
    void remove(const QString &path) { files.remove(path); }

    // Paths asked for, in order.
    QList<QString> requests;
    int count(const QString &path) const { return static_cast<int>(requests.count(path)); }

Q_SIGNALS:
    void requestReceived(const QString &path);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);

    QTcpServer server;
    QHash<QString, File> files;
    QHash<QTcpSocket *, QByteArray> buffers;
};

} // namespace orvella
