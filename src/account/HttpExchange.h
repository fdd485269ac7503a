#pragma once

#include "account/HttpResponseParser.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QAbstractSocket;

namespace orvella {

// One HTTP/1.1 request on a connection of its own, closed afterwards.
//
// The backend calls do not go through QNetworkAccessManager: its HTTP layer
// sends a request again by itself when a connection closes before the answer
// (a POST too), and follows redirects, taking the headers along. Here a
// request leaves this machine exactly once, a 3xx is just a status, and no
// more of an answer is read than the limit allows.
class HttpExchange : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QUrl url; // http or https
        QList<QPair<QByteArray, QByteArray>> headers;
        std::optional<QByteArray> body;
        // How long the exchange may go without any progress.
        std::chrono::milliseconds idleTimeout{15000};
        qint64 maxBodyBytes = 4 * 1024 * 1024;
    };

    enum class Outcome {
        pending,
        answered,   // a whole HTTP answer: status(), body()
        noAnswer,   // refused, reset, timed out, or closed before a whole answer
        notHttp,    // something answered, but not HTTP
        tooLarge,   // the answer passed the size limit; the connection was dropped
    };

    explicit HttpExchange(Request request, QObject *parent = nullptr);
    ~HttpExchange() override;

    // Connects and sends. finished() follows exactly once, possibly before
    // start() returns.
    void start();

    Outcome outcome() const { return result; }
    bool isFinished() const { return result != Outcome::pending; }
    int status() const { return parser.status(); }
    QByteArray body() const { return parser.body(); }
    // Why there was no answer.
    QString errorString() const { return error; }

    // The bytes that go on the wire before the body.
    static QByteArray requestHead(const Request &request);

Q_SIGNALS:
    void finished();

private:
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onError();
    void onIdle();
    void progress();
    // Ends the exchange on a parser state that settles it; false while more is due.
    bool endOn(HttpResponseParser::State state);
    void end(Outcome outcome, const QString &why = {});

    Request request;
    HttpResponseParser parser;
    std::unique_ptr<QAbstractSocket> socket;
    QTimer idle;
    Outcome result = Outcome::pending;
    QString error;
};

} // namespace orvella
