#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <optional>

class QTcpSocket;

namespace orvella {

// A real HTTP/1.1 server on 127.0.0.1 that plays the backend and its web
// site. By default it answers every endpoint the application uses like the
// real service would (sign-in page, code exchange, tokens, sessions,
// heartbeat, tickets); a test scripts answers per endpoint on top of that
// (status, body, delay, no answer, dropped connection).
class FakeBackend : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QString path;        // decoded path, without the query
        QUrl url;            // path and query as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        qint64 receivedAtMs = 0; // since the backend started

        bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
        QJsonObject json() const;
    };

    struct Answer
    {
        // respond: a whole answer, then a graceful close; hang: nothing;
        // drop: reset the connection; close: a graceful close without any
        // answer; raw: exactly `body` as the bytes of the answer, then wait.
        enum class Kind { respond, hang, drop, close, raw };
        Kind kind = Kind::respond;
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        QList<QPair<QByteArray, QByteArray>> headers;

        static Answer json(int status, const QByteArray &body) { return {Kind::respond, status, body, 0, {}}; }
        static Answer empty(int status) { return {Kind::respond, status, {}, 0, {}}; }
        static Answer hang() { return {Kind::hang, 0, {}, 0, {}}; }
        static Answer drop() { return {Kind::drop, 0, {}, 0, {}}; }
        static Answer close() { return {Kind::close, 0, {}, 0, {}}; }
        static Answer raw(const QByteArray &bytes) { return {Kind::raw, 0, bytes, 0, {}}; }
    };

    explicit FakeBackend(QObject *parent = nullptr);
    ~FakeBackend() override;

    // Listens on 127.0.0.1 (any free port unless given).
    bool listen(quint16 port = 0);
    QUrl baseUrl() const;

    // Answers for "METHOD /path", used in order before the default behaviour.
    void script(const QByteArray &method, const QString &path, QList<Answer> answers);
    // Holds back every answer to "METHOD /path" by that long.
    void delay(const QByteArray &method, const QString &path, int ms);
    // A test's own answer for everything, tried before the scripts.
    std::function<std::optional<Answer>(const Request &)> handler;

    QList<Request> requests;
    int count(const QByteArray &method, const QString &path) const;
    QList<Request> requestsTo(const QByteArray &method, const QString &path) const;

    // The reference behaviour's state.
    QJsonObject user{{QStringLiteral("id"), QStringLiteral("u-1")},
                     {QStringLiteral("email"), QStringLiteral("ada@example.com")},
                     {QStringLiteral("name"), QStringLiteral("Ada")}};
    qint64 accessTokenLifetimeSeconds = 24 * 3600;
    // Issues a token pair that the reference endpoints accept.
    QPair<QString, QString> issueTokens();
    // An access token in JSON Web Token form with the given "exp".
    static QString jwtWithExpiry(qint64 exp);
    QSet<QString> validAccessTokens;
    QSet<QString> validRefreshTokens;

Q_SIGNALS:
    void requestReceived();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);
    Answer referenceAnswer(const Request &request);
    static void write(QTcpSocket *socket, const Answer &answer);

    QTcpServer server;
    QElapsedTimer started;
    QHash<QTcpSocket *, QByteArray> buffers;
    QMap<QString, QList<Answer>> scripts;
    QMap<QString, int> delays;
    // Sign-in page state: issued codes and the challenges they must match.
    QHash<QString, QString> challengeForCode;
    struct SessionEntry
    {
        QString id;
        QString kind;
        bool revoked = false;
    };
    QList<SessionEntry> sessionEntries;
    int counter = 0;
};

} // namespace orvella
