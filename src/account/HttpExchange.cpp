/*
 * Runs one HTTP request over a raw QTcpSocket or QSslSocket and feeds the reply to an
 * HttpResponseParser. start() checks the address, opens the socket and arms the idle timer;
 * onConnected writes head and body; each read goes to the parser, whose settling state ends the
 * exchange. The idle timer restarts on every sign of progress, so only a stall ends it. end() runs
 * once, records outcome and reason, drops the socket and queues finished().
 */
#include "account/HttpExchange.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

namespace orvella {
namespace {

// A value taken into a header line cannot end it early.
QByteArray oneLine(QByteArray text)
{
    text.replace('\r', QByteArray()).replace('\n', QByteArray()).replace('\0', QByteArray());
    return text;
}

} // namespace

HttpExchange::HttpExchange(Request request, QObject *parent)
    : QObject(parent)
    , request(std::move(request))
    , parser(this->request.maxBodyBytes, this->request.method != "HEAD")
{
    idle.setSingleShot(true);
    idle.setInterval(this->request.idleTimeout);
    connect(&idle, &QTimer::timeout, this, &HttpExchange::onIdle);
}

HttpExchange::~HttpExchange()
{
    // Disconnecting first keeps abort's signals from reaching a half-destroyed exchange.
    if (socket) {
        socket->disconnect(this);
        socket->abort();
    }
}

QByteArray HttpExchange::requestHead(const Request &request)
{
    QByteArray target = request.url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (request.url.hasQuery())
        target += '?' + request.url.query(QUrl::FullyEncoded).toLatin1();

    QByteArray head = oneLine(request.method) + ' ' + oneLine(target) + " HTTP/1.1\r\n";
    head += "Host: " + oneLine(request.url.authority(QUrl::FullyEncoded | QUrl::RemoveUserInfo).toLatin1()) + "\r\n";
    for (const auto &[name, value] : request.headers)
        head += oneLine(name) + ": " + oneLine(value) + "\r\n";
    // A request that may carry a body says how long it is, also when empty.
    if (request.body || request.method != "GET")
        head += "Content-Length: " + QByteArray::number(request.body ? request.body->size() : 0) + "\r\n";
    // Asking the server to close matches the parser, which treats the answer as the last thing on
    // the connection.
    head += "Connection: close\r\n\r\n";
    return head;
}

void HttpExchange::start()
{
    const QString scheme = request.url.scheme().toLower();
    // Failing here ends the exchange before any socket exists; finished() is still queued, so it
    // arrives after start() returns.
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || request.url.host().isEmpty()) {
        end(Outcome::noAnswer, QStringLiteral("not an http or https address"));
        return;
    }
    const bool secure = scheme == QLatin1String("https");
    if (secure && !QSslSocket::supportsSsl()) {
        end(Outcome::noAnswer, QStringLiteral("TLS is not available"));
        return;
    }

    if (secure) {
        auto *tls = new QSslSocket;
        QSslConfiguration configuration = tls->sslConfiguration();
        // Offering only http/1.1 keeps the server from choosing a protocol the parser cannot read.
        configuration.setAllowedNextProtocols({QByteArrayLiteral("http/1.1")});
        tls->setSslConfiguration(configuration);
        socket.reset(tls);
        // For TLS the request waits for the finished handshake, not the TCP connection, and
        // encrypted bytes written count as progress.
        connect(tls, &QSslSocket::encrypted, this, &HttpExchange::onConnected);
        connect(tls, &QSslSocket::encryptedBytesWritten, this, &HttpExchange::progress);
    } else {
        socket = std::make_unique<QTcpSocket>();
        connect(socket.get(), &QAbstractSocket::connected, this, &HttpExchange::onConnected);
        connect(socket.get(), &QAbstractSocket::bytesWritten, this, &HttpExchange::progress);
    }
    connect(socket.get(), &QAbstractSocket::readyRead, this, &HttpExchange::onReadyRead);
    connect(socket.get(), &QAbstractSocket::disconnected, this, &HttpExchange::onDisconnected);
    connect(socket.get(), &QAbstractSocket::errorOccurred, this, &HttpExchange::onError);

    // Started before connecting, so a connect or handshake that hangs also times out.
    idle.start();
    const quint16 port = quint16(request.url.port(secure ? 443 : 80));
    if (secure)
        static_cast<QSslSocket *>(socket.get())->connectToHostEncrypted(request.url.host(), port);
    else
        socket->connectToHost(request.url.host(), port);
}

void HttpExchange::progress()
{
    if (!isFinished())
        idle.start();
}

void HttpExchange::onConnected()
{
    progress();
    socket->write(requestHead(request));
    if (request.body)
        socket->write(*request.body);
}

void HttpExchange::onReadyRead()
{
    if (isFinished())
        return;
    // A settling state ends the exchange; only bytes that leave it needing more restart the idle
    // timer.
    if (!endOn(parser.feed(socket->readAll())))
        progress();
}

void HttpExchange::onDisconnected()
{
    if (isFinished())
        return;
    onReadyRead(); // whatever arrived with the end
    if (isFinished())
        return;
    // Only a body framed by the connection's end completes here; otherwise the reason says whether
    // any byte had arrived.
    if (!endOn(parser.finish()))
        end(Outcome::noAnswer, parser.receivedAnything() ? QStringLiteral("the connection closed in the middle of the answer")
                                                         : QStringLiteral("the connection closed without an answer"));
}

bool HttpExchange::endOn(HttpResponseParser::State state)
{
    switch (state) {
    case HttpResponseParser::State::complete:
        end(Outcome::answered);
        return true;
    case HttpResponseParser::State::malformed:
        end(Outcome::notHttp, QStringLiteral("the answer is not HTTP"));
        return true;
    case HttpResponseParser::State::tooLarge:
        end(Outcome::tooLarge, QStringLiteral("the answer is larger than allowed"));
        return true;
    case HttpResponseParser::State::needMore:
        break;
    }
    return false;
}

void HttpExchange::onError()
{
    if (isFinished())
        return;
    // A remote close is handled as a normal disconnect, so a body framed by the end of the
    // connection still completes.
    if (socket->error() == QAbstractSocket::RemoteHostClosedError) {
        onDisconnected();
        return;
    }
    // Parses what was already received first, since a whole answer may be in before the error.
    onReadyRead();
    if (!isFinished())
        end(Outcome::noAnswer, socket->errorString());
}

void HttpExchange::onIdle()
{
    end(Outcome::noAnswer, QStringLiteral("no progress for %1 ms").arg(request.idleTimeout.count()));
}

void HttpExchange::end(Outcome outcome, const QString &why)
{
    // This guard makes end() idempotent: the first outcome and reason stand.
    if (isFinished())
        return;
    result = outcome;
    error = why;
    idle.stop();
    if (socket) {
        // Not deleted here: this may run inside one of the socket's own signals.
        socket->disconnect(this);
        socket->abort();
        socket.release()->deleteLater();
    }
    // Queued, so that whoever waits may delete this exchange at once.
    QMetaObject::invokeMethod(this, [this] { Q_EMIT finished(); }, Qt::QueuedConnection);
}

} // namespace orvella
