/*
 * Implements the fake backend as a small HTTP/1.1 server on the loopback interface.
 * onNewConnection gives each socket a buffer; onReadyRead gathers bytes until the headers and a
 * body of the declared Content-Length are present, records the Request and calls answer. answer
 * picks a reply in a fixed order: the test's handler, then the next scripted answer for the method
 * and path, then referenceAnswer. It applies any delay before write sends a response marked
 * Connection: close and closes the socket. referenceAnswer keeps sign-in codes, valid tokens and
 * the session list in the object, so endpoints see each other's effects.
 */
#include "fakes/FakeBackend.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace orvella {
namespace {

// Reason phrase for the status line; unlisted codes fall back to the word Status, which keeps the
// line well formed.
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Base64url without padding, as JSON Web Token segments use.
QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

// A body that is not a JSON object yields an empty object, so value lookups give empty values
// instead of failing.
QJsonObject FakeBackend::Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

FakeBackend::FakeBackend(QObject *parent)
    : QObject(parent)
{
    // Starts the clock that receivedAtMs is measured from.
    started.start();
    connect(&server, &QTcpServer::newConnection, this, &FakeBackend::onNewConnection);
    // Two sessions to start with; s-current is reported as current and is the one the bulk revoke
    // leaves alone.
    sessionEntries = {{QStringLiteral("s-current"), QStringLiteral("desktop"), false},
                      {QStringLiteral("s-browser"), QStringLiteral("web"), false}};
}

FakeBackend::~FakeBackend()
{
    // keys() returns a copy, so the loop stays valid if a disconnected handler removes entries
    // from buffers.
    for (QTcpSocket *socket : buffers.keys())
        socket->abort();
}

bool FakeBackend::listen(quint16 port)
{
    // Port 0 lets the system choose a free port; baseUrl reads the port actually bound.
    return server.listen(QHostAddress::LocalHost, port);
}

QUrl FakeBackend::baseUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(server.serverPort());
    return url;
}

void FakeBackend::script(const QByteArray &method, const QString &path, QList<Answer> answers)
{
    // The key has the form "METHOD /path", e.g. "POST /auth/refresh"; a new script replaces any
    // earlier list for that key.
    scripts[QString::fromLatin1(method) + QLatin1Char(' ') + path] = std::move(answers);
}

void FakeBackend::delay(const QByteArray &method, const QString &path, int ms)
{
    // Same key form as script; delay() applies to every later answer on that key, not just one.
    delays[QString::fromLatin1(method) + QLatin1Char(' ') + path] = ms;
}

int FakeBackend::count(const QByteArray &method, const QString &path) const
{
    return int(requestsTo(method, path).size());
}

QList<FakeBackend::Request> FakeBackend::requestsTo(const QByteArray &method, const QString &path) const
{
    QList<Request> matching;
    for (const Request &r : requests) {
        if (r.method == method && r.path == path)
            matching.append(r);
    }
    return matching;
}

QString FakeBackend::jwtWithExpiry(qint64 exp)
{
    // Header and payload are genuine base64url JSON, but the signature is fixed text, so only the
    // exp claim carries meaning.
    const QByteArray header = base64Url("{\"alg\":\"HS256\",\"typ\":\"JWT\"}");
    const QByteArray payload = base64Url(compact(QJsonObject{{QStringLiteral("exp"), double(exp)}}));
    return QString::fromLatin1(header + '.' + payload + '.' + base64Url("signature"));
}

QPair<QString, QString> FakeBackend::issueTokens()
{
    // The counter is shared with the sign-in codes, so each code and token number is used once.
    ++counter;
    // A distinct token each time, even within one second.
    const qint64 exp = QDateTime::currentSecsSinceEpoch() + accessTokenLifetimeSeconds;
    // Example: with counter 3 the access token is the JWT followed by "3", so two pairs issued in
    // the same second still differ.
    const QString access = jwtWithExpiry(exp) + QString::number(counter);
    const QString refresh = QStringLiteral("refresh-") + QString::number(counter);
    // Only tokens recorded here pass the bearer check in referenceAnswer.
    validAccessTokens.insert(access);
    validRefreshTokens.insert(refresh);
    return {access, refresh};
}

void FakeBackend::onNewConnection()
{
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Dropping the buffer on disconnect keeps buffers to live sockets; deleteLater defers
        // deletion until control returns to the event loop.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeBackend::onReadyRead(QTcpSocket *socket)
{
    // Bytes accumulate across readyRead calls until a whole request is present.
    QByteArray &buffer = buffers[socket];
    buffer += socket->readAll();
    // Headers end at the first blank line; until it arrives nothing is parsed.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    // Splitting on LF alone leaves a CR at each line end, which trimmed removes.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    Request request;
    // A request line such as "GET /auth/me HTTP/1.1" splits into method, target and version; only
    // the first two are used.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.url = QUrl::fromEncoded(requestLine.value(1));
    request.path = request.url.path();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a colon, or starting with one, are skipped; names are lower-cased so
        // header() lookups ignore case.
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing or unparsable Content-Length reads as 0, meaning no body.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    // Example: headers ending at offset 100 with Content-Length 20 need 124 bytes buffered; with
    // fewer, wait for the next readyRead.
    if (buffer.size() < end + 4 + length)
        return;
    request.body = buffer.mid(end + 4, length);
    buffer.clear();
    request.receivedAtMs = started.elapsed();
    // The request is logged before the answer is chosen, and requestReceived fires only after the
    // answer has been written or scheduled.
    requests.append(request);
    answer(socket, request);
    Q_EMIT requestReceived();
}

void FakeBackend::answer(QTcpSocket *socket, const Request &request)
{
    // Precedence: the test's handler, then the script for "METHOD /path", then the reference
    // behaviour; an empty or exhausted script falls through.
    std::optional<Answer> chosen = handler ? handler(request) : std::nullopt;
    const QString key = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    if (!chosen && scripts.contains(key) && !scripts[key].isEmpty())
        chosen = scripts[key].takeFirst();
    if (!chosen)
        chosen = referenceAnswer(request);

    if (delays.contains(key))
        chosen->delayMs = std::max(chosen->delayMs, delays.value(key));
    // hang writes nothing and leaves the socket open.
    if (chosen->kind == Answer::Kind::hang)
        return;
    if (chosen->kind == Answer::Kind::drop) {
        socket->abort();
        return;
    }
    if (chosen->kind == Answer::Kind::close) {
        socket->disconnectFromHost();
        return;
    }
    if (chosen->kind == Answer::Kind::raw) {
        socket->write(chosen->body);
        return;
    }
    // Only respond answers reach this point, so no delay holds back hang, drop, close or raw. The
    // timer uses the socket as context and a copy of the answer, so no write happens if the socket
    // is destroyed first.
    if (chosen->delayMs > 0) {
        QTimer::singleShot(chosen->delayMs, socket, [socket, a = *chosen] { write(socket, a); });
        return;
    }
    write(socket, *chosen);
}

void FakeBackend::write(QTcpSocket *socket, const Answer &answer)
{
    // Status line, e.g. "HTTP/1.1 401 Unauthorized".
    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
    bool hasType = false;
    for (const auto &header : answer.headers) {
        response += header.first + ": " + header.second + "\r\n";
        hasType = hasType || header.first.compare("content-type", Qt::CaseInsensitive) == 0;
    }
    // A body without an explicit Content-Type is labelled JSON; an empty body gets no type.
    if (!hasType && !answer.body.isEmpty())
        response += "Content-Type: application/json\r\n";
    // A 204 gets neither Content-Length nor body, even if the answer carries one.
    if (answer.status != 204)
        response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    // Every written answer ends with closing the connection.
    response += "Connection: close\r\n\r\n";
    if (answer.status != 204)
        response += answer.body;
    socket->write(response);
    socket->disconnectFromHost();
}

FakeBackend::Answer FakeBackend::referenceAnswer(const Request &request)
{
    const QString path = request.path;
    const QByteArray method = request.method;
    // Every error body has the same shape, a JSON object with a single message field.
    const auto error = [](int status, const QString &message) {
        return Answer::json(status, compact(QJsonObject{{QStringLiteral("message"), message}}));
    };
    const QByteArray authorization = request.header("authorization");
    // The token after "Bearer " (7 characters) must be one issued by issueTokens and not since
    // logged out.
    const bool authorized = authorization.startsWith("Bearer ")
        && validAccessTokens.contains(QString::fromUtf8(authorization.mid(7)));

    // The web site's sign-in page: signs in at once and hands the code back.
    if (method == "GET" && path == QLatin1String("/desktop-login")) {
        // Example: with counter at 3, challenge=C and state=S yield code-4 stored against C and a
        // 302 to the callback URL with code=code-4 and S percent-encoded.
        const QUrlQuery query(request.url);
        const QString code = QStringLiteral("code-") + QString::number(++counter);
        challengeForCode.insert(code, query.queryItemValue(QStringLiteral("challenge")));
        QUrl callback(QStringLiteral("orvella://auth/callback"));
        callback.setQuery(QStringLiteral("code=") + code + QStringLiteral("&state=")
                          + QString::fromLatin1(QUrl::toPercentEncoding(query.queryItemValue(QStringLiteral("state")))));
        Answer redirect = Answer::empty(302);
        redirect.headers = {{"Location", callback.toEncoded()}};
        return redirect;
    }
    if (method == "POST" && path == QLatin1String("/auth/desktop/token")) {
        const QJsonObject body = request.json();
        const QString code = body.value(QStringLiteral("code")).toString();
        const QByteArray verifier = body.value(QStringLiteral("codeVerifier")).toString().toUtf8();
        const QString challenge =
            QString::fromLatin1(base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)));
        // Codes are single-use: take removes the code whether or not the base64url SHA-256 of the
        // verifier matches the stored challenge.
        if (!challengeForCode.contains(code) || challengeForCode.take(code) != challenge)
            return error(400, QStringLiteral("This sign-in link is no longer valid."));
        const auto [access, refresh] = issueTokens();
        return Answer::json(200, compact(QJsonObject{{QStringLiteral("token"), access},
                                                     {QStringLiteral("refreshToken"), refresh},
                                                     {QStringLiteral("user"), user}}));
    }
    if (method == "POST" && path == QLatin1String("/auth/refresh")) {
        const QString presented = request.json().value(QStringLiteral("refreshToken")).toString();
        // Refresh tokens are single-use: remove fails for an unknown or already used token, giving
        // 401.
        if (!validRefreshTokens.remove(presented))
            return error(401, QStringLiteral("Invalid refresh token"));
        const auto [access, refresh] = issueTokens();
        return Answer::json(200, compact(QJsonObject{{QStringLiteral("token"), access}, {QStringLiteral("refreshToken"), refresh}}));
    }
    // These two endpoints answer without any bearer check.
    if (method == "POST" && path == QLatin1String("/telemetry/heartbeat"))
        return Answer::empty(204);
    if (method == "POST" && path == QLatin1String("/support/tickets"))
        return Answer::json(201, "{}");

    // Paths outside /auth/ get 404 before authorization is looked at; inside /auth/ a missing or
    // invalid bearer gets 401 even for unknown paths.
    if (!path.startsWith(QLatin1String("/auth/")))
        return error(404, QStringLiteral("Not found"));
    if (!authorized)
        return error(401, QStringLiteral("Unauthorized"));
    if (method == "GET" && path == QLatin1String("/auth/me"))
        return Answer::json(200, compact(user));
    if (method == "GET" && path == QLatin1String("/auth/sessions")) {
        QJsonArray list;
        // Revoked sessions are left out; only the entry with id s-current is flagged current.
        for (const SessionEntry &entry : std::as_const(sessionEntries)) {
            if (entry.revoked)
                continue;
            list.append(QJsonObject{{QStringLiteral("id"), entry.id},
                                    {QStringLiteral("kind"), entry.kind},
                                    {QStringLiteral("deviceName"), QStringLiteral("Workstation")},
                                    {QStringLiteral("os"), QStringLiteral("Linux 12.0")},
                                    {QStringLiteral("appVersion"), QStringLiteral("0.1.0")},
                                    {QStringLiteral("ip"), QStringLiteral("127.0.0.1")},
                                    {QStringLiteral("createdAt"), QStringLiteral("2025-01-02T03:04:05Z")},
                                    {QStringLiteral("lastSeenAt"), QStringLiteral("2025-01-03T03:04:05.250Z")},
                                    {QStringLiteral("current"), entry.id == QLatin1String("s-current")}});
        }
        return Answer::json(200, compact(QJsonObject{{QStringLiteral("sessions"), list}}));
    }
    if (method == "DELETE" && path == QLatin1String("/auth/sessions")) {
        // Revokes every session except s-current and returns how many changed, so a second call
        // returns 0.
        int revoked = 0;
        for (SessionEntry &entry : sessionEntries) {
            if (entry.id != QLatin1String("s-current") && !entry.revoked) {
                entry.revoked = true;
                ++revoked;
            }
        }
        return Answer::json(200, compact(QJsonObject{{QStringLiteral("revoked"), revoked}}));
    }
    if (method == "DELETE" && path.startsWith(QLatin1String("/auth/sessions/"))) {
        // The id is the rest of the path, e.g. /auth/sessions/s-browser gives s-browser; an
        // unknown or already revoked id gets 404.
        const QString id = path.mid(QStringLiteral("/auth/sessions/").size());
        for (SessionEntry &entry : sessionEntries) {
            if (entry.id == id && !entry.revoked) {
                entry.revoked = true;
                return Answer::empty(204);
            }
        }
        return error(404, QStringLiteral("No such session"));
    }
    if (method == "POST" && path == QLatin1String("/auth/logout")) {
        // Only the presented access token stops being accepted; refresh tokens are left valid.
        validAccessTokens.remove(QString::fromUtf8(authorization.mid(7)));
        return Answer::empty(204);
    }
    return error(404, QStringLiteral("Not found"));
}

} // namespace orvella
