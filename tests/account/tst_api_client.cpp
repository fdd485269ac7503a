/*
 * Exercises APIClient, TokenRefresher and the record decoders against a FakeBackend served over
 * real HTTP on the loopback interface. Each networked test builds a fresh AccountRig. Most tests
 * script the backend's answers for a method and path, send synchronously through the rig, then
 * check both the result and the requests the backend recorded. That proves what was sent as well
 * as what came back. The areas covered are request framing and headers, mapping statuses to
 * errors, resends and time-outs, redirects, size limits, and the 401 refresh path with concurrent
 * callers. Token expiry parsing, date decoding, user messages and base URL acceptance are covered
 * too.
 */
#include "AccountRig.h"

#include "account/AccountSettings.h"
#include "account/BackendRecords.h"
#include "fakes/TraceRecorder.h"

#include <QtTest>

using namespace orvella;
using namespace std::chrono_literals;
using Answer = FakeBackend::Answer;

// Needed for HttpMethod to serve as a column type in the data-driven rows.
Q_DECLARE_METATYPE(HttpMethod)

namespace {
// Started and left running, as concurrent callers would.
QCoro::Task<> sendAndCount(APIClient *api, int *finished, int *succeeded)
{
    // Each coroutine bumps the shared counters itself. The caller polls those counters instead of
    // awaiting the discarded tasks.
    const APIResult<QByteArray> result = co_await api->send(HttpMethod::GET, QStringLiteral("/auth/me"), std::nullopt, true);
    ++*finished;
    *succeeded += result.ok() ? 1 : 0;
}

// Holds id, email and name, the fields a RemoteUser needs to decode, as the decode-failure test
// shows.
const QByteArray userJson = "{\"id\":\"u-1\",\"email\":\"ada@example.com\",\"name\":\"Ada\"}";
// Not dot-separated, so it has no readable expiry, and sending it never triggers a proactive
// refresh.
const QString opaqueToken = QStringLiteral("opaque-access");
} // namespace

// The client against a real HTTP server on 127.0.0.1.
class APIClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the method both as the client enum and as the verb expected on the wire, so
    // DELETE_ must arrive as DELETE.
    void requestFrame_data()
    {
        QTest::addColumn<HttpMethod>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("requiresAuth");
        QTest::addColumn<QByteArray>("sentMethod");

        QTest::newRow("authenticated GET") << HttpMethod::GET << "/auth/me" << QByteArray() << true << QByteArray("GET");
        QTest::newRow("POST with a body") << HttpMethod::POST << "/telemetry/heartbeat" << QByteArray("{\"a\":1}")
                                          << false << QByteArray("POST");
        QTest::newRow("POST without a body") << HttpMethod::POST << "/auth/logout" << QByteArray() << true
                                             << QByteArray("POST");
        QTest::newRow("DELETE") << HttpMethod::DELETE_ << "/auth/sessions" << QByteArray() << true
                                << QByteArray("DELETE");
    }
    void requestFrame()
    {
        QFETCH(HttpMethod, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, requiresAuth);
        QFETCH(QByteArray, sentMethod);

        AccountRig rig;
        rig.store("session-token", opaqueToken);
        // Every request gets a 200 with an empty object, so only the request frame is under test.
        rig.backend.handler = [](const FakeBackend::Request &) { return Answer::json(200, "{}"); };
        // An empty column becomes nullopt, so the no-body rows send no body at all rather than an
        // empty one.
        const std::optional<QByteArray> payload = body.isEmpty() ? std::nullopt : std::optional<QByteArray>(body);
        QVERIFY(rig.send(method, path, payload, requiresAuth).ok());

        // Exactly one request is expected. The 200 is not resent, and no refresh comes first
        // because the stored token has no readable expiry.
        QCOMPARE(rig.backend.requests.size(), 1);
        const FakeBackend::Request r = rig.backend.requests.first();
        QCOMPARE(r.method, sentMethod);
        QCOMPARE(r.path, path);
        QCOMPARE(r.body, body);
        // Content-Type is present exactly when there is a body, so the POST without a body carries
        // none.
        QCOMPARE(r.hasHeader("content-type"), !body.isEmpty());
        if (!body.isEmpty())
            QCOMPARE(r.header("content-type"), QByteArray("application/json"));
        QCOMPARE(r.header("x-client"), QByteArray("desktop"));
        QCOMPARE(r.header("x-device-id"), QByteArray("645e4c80-7b1c-5ba8-8475-f35152777f99"));
        // The curly apostrophe in the identity's device name reaches the header as a plain ASCII
        // apostrophe.
        QCOMPARE(r.header("x-device-name"), QByteArray("Ada's Workstation"));
        // The OS name and version from the identity are joined with one space.
        QCOMPARE(r.header("x-os-version"), QByteArray("Debian GNU/Linux 12.0"));
        QCOMPARE(r.header("x-app-version"), QByteArray("0.1.0"));
        QCOMPARE(r.header("x-app-build"), QByteArray("7"));
        // A token is stored for every row, yet the bearer header is sent only when requiresAuth is
        // set.
        QCOMPARE(r.header("authorization"), requiresAuth ? QByteArray("Bearer opaque-access") : QByteArray());
    }

    // The request path is appended to the base URL's path, not put in its place. "/api/v1/" plus
    // "/auth/me" arrives as "/api/v1/auth/me", without a doubled slash.
    void baseUrlPathIsKept()
    {
        AccountRig rig;
        QUrl base = rig.backend.baseUrl();
        base.setPath(QStringLiteral("/api/v1/"));
        // This second client shares the rig's keychain but uses the changed base URL.
        APIClient api(APIClient::Options{base, 400ms, 150ms}, AccountRig::identity(), rig.keychain);
        rig.backend.handler = [](const FakeBackend::Request &) { return Answer::json(200, "{}"); };
        QVERIFY(QCoro::waitFor(api.send(HttpMethod::GET, QStringLiteral("/auth/me"))).ok());
        QCOMPARE(rig.backend.requests.first().path, QStringLiteral("/api/v1/auth/me"));
    }

    // Non-ASCII characters and control characters are dropped, the curly apostrophe becomes ASCII,
    // and the edges are trimmed. A result that ends up empty falls back to "Linux".
    void headerSafeDeviceName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("header");
        QTest::newRow("curly apostrophe") << QStringLiteral("Ada\u2019s Laptop") << "Ada's Laptop";
        QTest::newRow("only non-ASCII") << QStringLiteral("\u6771\u4eac\u306e\u30de\u30b7\u30f3") << "Linux";
        // The accent and the emoji vanish, but the two spaces around the emoji stay, giving a
        // double space.
        QTest::newRow("accents and emoji dropped") << QStringLiteral("Caf\u00e9 \U0001F600 box") << "Caf  box";
        // Tab and newline are removed, not replaced, so the two words join. The outer spaces are
        // trimmed.
        QTest::newRow("control characters and edges") << QStringLiteral("  tab\there\n ") << "tabhere";
        QTest::newRow("only spaces") << QStringLiteral("   ") << "Linux";
    }
    void headerSafeDeviceName()
    {
        QFETCH(QString, name);
        QFETCH(QString, header);
        QCOMPARE(APIClient::headerSafeDeviceName(name), header);
    }

    // The kind column is unused when ok is true. For errors it holds the integer value of
    // APIError::Kind.
    void statusMapping_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");

        const int server = int(APIError::Kind::server);
        // A success answers the raw body bytes unchanged.
        QTest::newRow("200 body") << 200 << QByteArray("{\"x\":1}") << true << 0 << "{\"x\":1}";
        QTest::newRow("204 empty") << 204 << QByteArray() << true << 0 << "";
        QTest::newRow("500 message") << 500 << QByteArray("{\"message\":\"Database down\"}") << false << server
                                     << "Database down";
        // A string message is used even when it is empty. A null, a number, a body that is not an
        // object, or no body at all falls back to the generic text with the status.
        QTest::newRow("400 empty message kept") << 400 << QByteArray("{\"message\":\"\"}") << false << server << "";
        QTest::newRow("500 null message") << 500 << QByteArray("{\"message\":null}") << false << server
                                          << "Something went wrong (500).";
        QTest::newRow("500 empty body") << 500 << QByteArray() << false << server << "Something went wrong (500).";
        QTest::newRow("500 not JSON") << 500 << QByteArray("<html>oops</html>") << false << server
                                      << "Something went wrong (500).";
        QTest::newRow("500 message not a string") << 500 << QByteArray("{\"message\":42}") << false << server
                                                  << "Something went wrong (500).";
        QTest::newRow("503") << 503 << QByteArray("[]") << false << server << "Something went wrong (503).";
        // 429 gets a fixed text whatever message the body holds.
        QTest::newRow("429 whatever the body") << 429 << QByteArray("{\"message\":\"slow down\"}") << false << server
                                               << "Too many attempts. Wait a minute and try again.";
        // 401 maps to the unauthorized kind with an empty message. Because requiresAuth is false,
        // no refresh follows it.
        QTest::newRow("401") << 401 << QByteArray("{\"message\":\"no\"}") << false
                             << int(APIError::Kind::unauthorized) << "";
    }
    void statusMapping()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(int, kind);
        QFETCH(QString, message);

        AccountRig rig;
        rig.backend.script("GET", QStringLiteral("/status"), {Answer::json(status, body)});
        const APIResult<QByteArray> result = rig.send(HttpMethod::GET, QStringLiteral("/status"));
        QCOMPARE(result.ok(), ok);
        if (ok) {
            QCOMPARE(QString::fromUtf8(result.value()), message);
        } else {
            QCOMPARE(int(result.error().kind), kind);
            QCOMPARE(result.error().message, message);
        }
        // Validation failures are never resent, and an unauthenticated 401 refreshes nothing.
        QCOMPARE(rig.backend.requests.size(), 1);
    }

    void getIsSentTwiceAfterTransportFailures()
    {
        TraceRecorder traces;
        // A 300 ms idle time-out plus a 200 ms pause puts the second request at least 500 ms after
        // the first. The check asks for 450, leaving 50 ms of slack.
        AccountRig rig(300ms, 200ms);
        // Both answers hang, so both attempts time out. The GET is given up after the second
        // attempt, not tried a third time.
        rig.backend.script("GET", QStringLiteral("/auth/me"), {Answer::hang(), Answer::hang()});
        const APIResult<QByteArray> result = rig.send(HttpMethod::GET, QStringLiteral("/auth/me"));
        QVERIFY(!result.ok());
        QCOMPARE(result.error(), APIError::network());
        QCOMPARE(rig.backend.requests.size(), 2);
        // The second attempt waits out the first one's idle time-out and then the pause.
        QVERIFY(rig.backend.requests[1].receivedAtMs - rig.backend.requests[0].receivedAtMs >= 450);
        // Only the leading part of the failure trace is checked, because the text after the path
        // is not fixed.
        QVERIFY(traces.contains(QStringLiteral("[API] network failure for /auth/me: ")));
    }

    void getSucceedsOnTheSecondAttempt()
    {
        AccountRig rig(300ms, 50ms);
        // The first attempt hangs and the resend gets the user JSON, so the caller sees only the
        // success.
        rig.backend.script("GET", QStringLiteral("/auth/me"), {Answer::hang(), Answer::json(200, userJson)});
        const APIResult<QByteArray> result = rig.send(HttpMethod::GET, QStringLiteral("/auth/me"));
        QVERIFY(result.ok());
        QCOMPARE(result.value(), userJson);
        QCOMPARE(rig.backend.requests.size(), 2);
    }

    // A request reaches the server at most once (a GET at most twice), however
    // the server fails to answer: also when it closes the connection gracefully,
    // which an HTTP layer may take for a stale kept-alive connection and resend.
    void requestsAreSentAtMostOnce_data()
    {
        QTest::addColumn<HttpMethod>("method");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("sent");
        const int hang = int(Answer::Kind::hang);
        const int drop = int(Answer::Kind::drop);
        const int close = int(Answer::Kind::close);
        QTest::newRow("POST, time-out") << HttpMethod::POST << QByteArray("POST") << hang << 1;
        QTest::newRow("DELETE, time-out") << HttpMethod::DELETE_ << QByteArray("DELETE") << hang << 1;
        QTest::newRow("POST, reset") << HttpMethod::POST << QByteArray("POST") << drop << 1;
        QTest::newRow("DELETE, reset") << HttpMethod::DELETE_ << QByteArray("DELETE") << drop << 1;
        QTest::newRow("POST, graceful close") << HttpMethod::POST << QByteArray("POST") << close << 1;
        QTest::newRow("DELETE, graceful close") << HttpMethod::DELETE_ << QByteArray("DELETE") << close << 1;
        // The GET rows expect exactly two requests, one resend and no more, although further
        // failures are scripted.
        QTest::newRow("GET, reset") << HttpMethod::GET << QByteArray("GET") << drop << 2;
        QTest::newRow("GET, graceful close") << HttpMethod::GET << QByteArray("GET") << close << 2;
    }
    void requestsAreSentAtMostOnce()
    {
        QFETCH(HttpMethod, method);
        QFETCH(QByteArray, name);
        QFETCH(int, failure);
        QFETCH(int, sent);
        AccountRig rig(300ms, 50ms);
        // A bare answer of the row's failure kind, with zero and empty values in its other fields.
        const Answer answer{Answer::Kind(failure), 0, {}, 0, {}};
        // Four failures are scripted before a success. Any resend beyond the expected count would
        // raise the request count, and a fourth resend would even turn the result into a success.
        rig.backend.script(name, QStringLiteral("/thing"), {answer, answer, answer, answer, Answer::json(200, "{}")});
        // GET sends no body, and the other methods send a small JSON body.
        const std::optional<QByteArray> body =
            method == HttpMethod::GET ? std::nullopt : std::optional<QByteArray>(QByteArray("{\"message\":\"hi\"}"));
        const APIResult<QByteArray> result = rig.send(method, QStringLiteral("/thing"), body);
        QCOMPARE(result.error(), APIError::network());
        QCOMPARE(rig.backend.requests.size(), sent);
    }

    // The bearer token, the refresh token and request bodies stay with the
    // backend: a redirect is an unexpected status, never followed.
    void redirectsAreNotFollowed_data()
    {
        QTest::addColumn<HttpMethod>("method");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("requiresAuth");
        QTest::addColumn<int>("status");
        QTest::newRow("302 on GET /auth/me") << HttpMethod::GET << QByteArray("GET") << "/auth/me" << true << 302;
        QTest::newRow("307 on POST /support/tickets") << HttpMethod::POST << QByteArray("POST") << "/support/tickets"
                                                      << true << 307;
        QTest::newRow("308 on POST /auth/refresh") << HttpMethod::POST << QByteArray("POST") << "/auth/refresh"
                                                   << false << 308;
        QTest::newRow("301 on POST /auth/desktop/token") << HttpMethod::POST << QByteArray("POST")
                                                         << "/auth/desktop/token" << false << 301;
        QTest::newRow("303 on DELETE /auth/sessions") << HttpMethod::DELETE_ << QByteArray("DELETE")
                                                      << "/auth/sessions" << true << 303;
    }
    void redirectsAreNotFollowed()
    {
        QFETCH(HttpMethod, method);
        QFETCH(QByteArray, name);
        QFETCH(QString, path);
        QFETCH(bool, requiresAuth);
        QFETCH(int, status);
        AccountRig rig;
        rig.signIn();
        // A second local backend is the redirect target. If its request list stays empty, the
        // redirect was not followed.
        FakeBackend elsewhere;
        QVERIFY(elsewhere.listen());
        QUrl target = elsewhere.baseUrl();
        target.setPath(QStringLiteral("/collect"));
        // Each redirect status is answered with nothing but a Location header that points at the
        // other server.
        Answer redirect = Answer::empty(status);
        redirect.headers = {{"Location", target.toEncoded()}};
        rig.backend.script(name, path, {redirect});

        // The POST rows carry a refresh-token body, so a followed redirect would also have leaked
        // a body.
        const std::optional<QByteArray> body = method == HttpMethod::POST
            ? std::optional<QByteArray>(QByteArray("{\"refreshToken\":\"secret\"}"))
            : std::nullopt;
        const APIResult<QByteArray> result = rig.send(method, path, body, requiresAuth);
        // A redirect becomes a server error with the generic text for its status: a 302 gives
        // "Something went wrong (302).".
        QCOMPARE(result.error(), APIError::server(QStringLiteral("Something went wrong (%1).").arg(status)));
        QVERIFY(elsewhere.requests.isEmpty());
        QCOMPARE(rig.backend.requests.size(), 1);
    }

    // Only so much of an answer is read; what is shown of a message is cut.
    void oversizedAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        // The rows are sized from the client's default maximum response size.
        const qint64 limit = APIClient::Options{}.maxResponseBytes;
        const QByteArray overLimit(limit + 1, 'x');
        // The announced length is 3221225472 bytes, which is 3 GiB. Only 1 MiB of '{' actually
        // follows, and the row still expects the generic error.
        QTest::newRow("3 GiB announced, 1 MiB sent")
            << "HTTP/1.1 200 OK\r\nContent-Length: 3221225472\r\n\r\n" + QByteArray(1 << 20, '{')
            << "Unexpected response from the server.";
        // One chunk of exactly limit bytes is followed by a one-byte chunk, making limit + 1 bytes
        // in all. Chunk sizes are written in hex, as chunked framing requires.
        QTest::newRow("chunked past the limit")
            << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray::number(limit, 16) + "\r\n"
                   + QByteArray(limit, 'x') + "\r\n1\r\nx\r\n"
            << "Unexpected response from the server.";
        // With neither a length nor chunking, the body runs to the end of the connection. Here it
        // is limit + 1 bytes.
        QTest::newRow("unframed past the limit") << "HTTP/1.1 200 OK\r\n\r\n" + overLimit
                                                 << "Unexpected response from the server.";
        // The 14 extra bytes are the JSON wrapper: twelve before the text and two after it. So the
        // framing is exact and only the size triggers the error.
        QTest::newRow("error message past the limit")
            << "HTTP/1.1 500 Oops\r\nContent-Length: " + QByteArray::number(overLimit.size() + 14) + "\r\n\r\n"
                   + "{\"message\":\"" + overLimit + "\"}"
            << "Unexpected response from the server.";
        // 50000 'y' plus the 14 wrapper bytes gives the length 50014. This fits the size limit, so
        // the message is kept but cut to maxMessageLength characters plus an ellipsis (U+2026).
        QTest::newRow("long error message is cut")
            << "HTTP/1.1 500 Oops\r\nContent-Length: 50014\r\n\r\n{\"message\":\"" + QByteArray(50000, 'y') + "\"}"
            << QString(APIClient::maxMessageLength, QLatin1Char('y')) + QChar(0x2026);
    }
    void oversizedAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        TraceRecorder traces;
        // A long idle time-out: the answer must end the call, not the silence
        // after it (which would end it as a network failure).
        AccountRig rig(20000ms);
        rig.backend.script("GET", QStringLiteral("/auth/me"), {Answer::raw(answer)});
        const APIResult<QByteArray> result = rig.send(HttpMethod::GET, QStringLiteral("/auth/me"));
        QCOMPARE(result.error(), APIError::server(error));
        QCOMPARE(rig.backend.requests.size(), 1);
        // The too-large trace is expected exactly for the rows that end in the generic text. The
        // row with the cut message has no such trace.
        QCOMPARE(traces.contains(QStringLiteral("[API] answer too large for /auth/me")),
                 error.startsWith(QStringLiteral("Unexpected")));
    }

    void unreachableServerIsANetworkFailure()
    {
        AccountRig rig;
        // A server is opened only to obtain a free local port, then closed, so connecting to that
        // port is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        QUrl base = rig.backend.baseUrl();
        base.setPort(closed.serverPort());
        closed.close();
        // The 10 ms pause keeps any resend of this GET quick.
        APIClient api(APIClient::Options{base, 400ms, 10ms}, AccountRig::identity(), rig.keychain);
        QCOMPARE(QCoro::waitFor(api.send(HttpMethod::GET, QStringLiteral("/auth/me"))).error(), APIError::network());
    }

    // No access token is "unauthorized, nothing sent": not the server's 401,
    // so no refresh starts either, even with a refresh token at hand.
    void noAccessTokenSendsNothing()
    {
        AccountRig rig;
        rig.signIn();
        // Only the access token is removed. The refresh token stays, to show that it goes unused.
        rig.credentials.items.remove(QStringLiteral("com.halvbrook.orvella/session-token"));
        const APIResult<QByteArray> result = rig.send(HttpMethod::GET, QStringLiteral("/auth/me"), {}, true);
        QCOMPARE(result.error(), APIError::unauthorized());
        QVERIFY(rig.backend.requests.isEmpty());
        QVERIFY(rig.has("refresh-token"));
    }

    void unauthorizedRefreshesOnceAndRepeats()
    {
        AccountRig rig;
        rig.signIn();
        const QByteArray oldRefresh = rig.stored("refresh-token");
        // Only one 401 is scripted, for the first GET. The test expects the repeat after the
        // refresh to succeed.
        rig.backend.script("GET", QStringLiteral("/auth/me"), {Answer::json(401, "{}")});
        const APIResult<QByteArray> result = rig.send(HttpMethod::GET, QStringLiteral("/auth/me"), {}, true);
        QVERIFY(result.ok());
        QCOMPARE(rig.backend.count("POST", QStringLiteral("/auth/refresh")), 1);
        const QList<FakeBackend::Request> calls = rig.backend.requestsTo("GET", QStringLiteral("/auth/me"));
        QCOMPARE(calls.size(), 2);
        // The repeat carries the new token, which is now the stored one.
        QCOMPARE(calls[1].header("authorization"), QByteArray("Bearer ") + rig.stored("session-token"));
        QVERIFY(calls[0].header("authorization") != calls[1].header("authorization"));
        QVERIFY(rig.stored("refresh-token") != oldRefresh);
        // The refresh request's JSON body carries the old refresh token under refreshToken.
        QCOMPARE(rig.backend.requestsTo("POST", QStringLiteral("/auth/refresh")).first().json().value(
                     QStringLiteral("refreshToken")).toString().toUtf8(),
                 oldRefresh);
    }

    void secondUnauthorizedEndsTheCall()
    {
        AccountRig rig;
        rig.signIn();
        // Both the first GET and its repeat are refused. The call ends as unauthorized after one
        // refresh and two GETs, with no second refresh.
        rig.backend.script("GET", QStringLiteral("/auth/me"), {Answer::json(401, "{}"), Answer::json(401, "{}")});
        const APIResult<QByteArray> result = rig.send(HttpMethod::GET, QStringLiteral("/auth/me"), {}, true);
        QCOMPARE(result.error(), APIError::unauthorized());
        QCOMPARE(rig.backend.count("POST", QStringLiteral("/auth/refresh")), 1);
        QCOMPARE(rig.backend.count("GET", QStringLiteral("/auth/me")), 2);
    }

    void unauthorizedOnAnUnauthenticatedCallRefreshesNothing()
    {
        AccountRig rig;
        rig.signIn();
        // This call does not ask for auth, so its 401 is reported as unauthorized and starts no
        // refresh, although tokens are stored.
        rig.backend.script("POST", QStringLiteral("/auth/desktop/token"), {Answer::json(401, "{}")});
        const APIResult<QByteArray> result =
            rig.send(HttpMethod::POST, QStringLiteral("/auth/desktop/token"), QByteArray("{}"));
        QCOMPARE(result.error(), APIError::unauthorized());
        QCOMPARE(rig.backend.count("POST", QStringLiteral("/auth/refresh")), 0);
    }

    void concurrentUnauthorizedCallsShareOneRefresh_data()
    {
        QTest::addColumn<bool>("refreshSucceeds");
        QTest::newRow("refresh succeeds") << true;
        QTest::newRow("refresh fails") << false;
    }
    void concurrentUnauthorizedCallsShareOneRefresh()
    {
        QFETCH(bool, refreshSucceeds);
        AccountRig rig;
        rig.signIn();
        const QByteArray firstToken = rig.stored("session-token");
        // Every call with the first token is refused; the refresh answers late,
        // so all five meet their 401 while it runs.
        rig.backend.handler = [&](const FakeBackend::Request &r) -> std::optional<Answer> {
            // Only /auth/me with the first token is refused. Returning nullopt leaves every other
            // request to the backend's own handling.
            if (r.path == QLatin1String("/auth/me") && r.header("authorization") == "Bearer " + firstToken)
                return Answer::json(401, "{}");
            return std::nullopt;
        };
        rig.backend.delay("POST", QStringLiteral("/auth/refresh"), 250);
        if (!refreshSucceeds)
            rig.backend.script("POST", QStringLiteral("/auth/refresh"), {Answer::json(500, "{\"message\":\"Busy\"}")});

        int finished = 0;
        int succeeded = 0;
        for (int i = 0; i < 5; ++i)
            sendAndCount(&rig.api, &finished, &succeeded);
        // Polls for up to 20 s, processing events meanwhile, until all five coroutines have
        // finished.
        QTRY_COMPARE_WITH_TIMEOUT(finished, 5, 20000);
        // There is one refresh in both cases, so a failed refresh is shared as well and not
        // retried by each waiting call.
        QCOMPARE(rig.backend.count("POST", QStringLiteral("/auth/refresh")), 1);
        const QList<FakeBackend::Request> calls = rig.backend.requestsTo("GET", QStringLiteral("/auth/me"));
        // When the refresh fails, each call stops after its first 401: five GETs, no successes,
        // and the stored access token is unchanged.
        if (!refreshSucceeds) {
            QCOMPARE(succeeded, 0);
            QCOMPARE(calls.size(), 5);
            QCOMPARE(rig.stored("session-token"), firstToken);
            return;
        }
        QCOMPARE(succeeded, 5);
        // When the refresh succeeds, each call sends twice: ten GETs, exactly five of them
        // carrying the token stored after the refresh.
        QCOMPARE(calls.size(), 10);
        int withNewToken = 0;
        for (const FakeBackend::Request &r : calls)
            withNewToken += r.header("authorization") == "Bearer " + rig.stored("session-token") ? 1 : 0;
        QCOMPARE(withNewToken, 5);
    }

    // These rows place the refresh threshold between 11 and 13 hours before expiry. A token inside
    // it, or already expired, is refreshed before the call. A token without a readable expiry is
    // sent as it is.
    void proactiveRefresh_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("refreshes");
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QTest::newRow("expires in 11 h") << FakeBackend::jwtWithExpiry(now + 11 * 3600) << 1;
        QTest::newRow("expires in 13 h") << FakeBackend::jwtWithExpiry(now + 13 * 3600) << 0;
        QTest::newRow("already expired") << FakeBackend::jwtWithExpiry(now - 60) << 1;
        QTest::newRow("not a JWT") << opaqueToken << 0;
        QTest::newRow("payload without exp")
            << QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1LTEifQ.c2ln") << 0;
    }
    void proactiveRefresh()
    {
        QFETCH(QString, token);
        QFETCH(int, refreshes);
        AccountRig rig;
        rig.signIn();
        // signIn supplies a valid refresh token. The access token is then replaced by the row's
        // own token.
        rig.store("session-token", token);
        rig.backend.handler = [](const FakeBackend::Request &r) -> std::optional<Answer> {
            if (r.path == QLatin1String("/auth/me"))
                return Answer::json(200, userJson);
            return std::nullopt;
        };
        QVERIFY(rig.send(HttpMethod::GET, QStringLiteral("/auth/me"), {}, true).ok());
        QCOMPARE(rig.backend.count("POST", QStringLiteral("/auth/refresh")), refreshes);
        // A proactive refresh comes before the call, which then carries the new token.
        const QByteArray sent = rig.backend.requestsTo("GET", QStringLiteral("/auth/me")).first().header("authorization");
        // The call carries the row's own token exactly when no refresh happened.
        QCOMPARE(sent == "Bearer " + token.toUtf8(), refreshes == 0);
    }

    // A 401 from the refresh endpoint removes both tokens. A 500 or an undecodable 200 leaves both
    // unchanged.
    void refreshOutcomeForTheTokens_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("tokensKept");
        QTest::addColumn<QString>("error");
        QTest::newRow("401 signs out") << 401 << QByteArray("{}") << false
                                       << "Your session has ended. Please sign in again.";
        QTest::newRow("500 keeps both") << 500 << QByteArray("{}") << true << "Something went wrong (500).";
        // A body with only token does not decode as a refresh answer. It is reported as unexpected
        // and traced as a decode failure.
        QTest::newRow("undecodable answer keeps both") << 200 << QByteArray("{\"token\":\"a\"}") << true
                                                       << "Unexpected response from the server.";
    }
    void refreshOutcomeForTheTokens()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, tokensKept);
        QFETCH(QString, error);
        TraceRecorder traces;
        AccountRig rig;
        rig.signIn();
        const QByteArray access = rig.stored("session-token");
        const QByteArray refresh = rig.stored("refresh-token");
        rig.backend.script("POST", QStringLiteral("/auth/refresh"), {Answer::json(status, body)});

        // In every row refresh answers with an error, so has_value means an error is present and
        // description gives its text.
        const APIStatus outcome = QCoro::waitFor(rig.refresher.refresh());
        QVERIFY(outcome.has_value());
        QCOMPARE(outcome->description(), error);
        QCOMPARE(rig.has("session-token"), tokensKept);
        QCOMPARE(rig.has("refresh-token"), tokensKept);
        if (tokensKept) {
            QCOMPARE(rig.stored("session-token"), access);
            QCOMPARE(rig.stored("refresh-token"), refresh);
        }
        QCOMPARE(traces.contains(QStringLiteral("[API] decode failure for /auth/refresh: ")), status == 200);
    }

    // Without a refresh token, refresh answers unauthorized, sends no request, and leaves the
    // access token in place.
    void refreshWithoutRefreshTokenDeletesNothing()
    {
        AccountRig rig;
        rig.store("session-token", opaqueToken);
        QCOMPARE(QCoro::waitFor(rig.refresher.refresh()), APIStatus(APIError::unauthorized()));
        QVERIFY(rig.backend.requests.isEmpty());
        QVERIFY(rig.has("session-token"));
    }

    void refreshKeychainFailure()
    {
        AccountRig rig;
        rig.signIn();
        const QByteArray oldAccess = rig.stored("session-token");
        // Only writes to the session-token account fail, so the refresh-token write goes through.
        rig.credentials.failWritesTo = {QStringLiteral("session-token")};
        const APIStatus outcome = QCoro::waitFor(rig.refresher.refresh());
        QCOMPARE(outcome, APIStatus(APIError::server(QStringLiteral("Could not save your sign-in to the Keychain."))));
        // The refresh token is saved first, so it is already the new one.
        QCOMPARE(rig.credentials.log.first(), QStringLiteral("write com.halvbrook.orvella/refresh-token"));
        // The failed write leaves the old access token stored, while the backend already accepts
        // the new refresh token.
        QCOMPARE(rig.stored("session-token"), oldAccess);
        QVERIFY(rig.backend.validRefreshTokens.contains(QString::fromUtf8(rig.stored("refresh-token"))));
    }

    // The payload is the second non-empty dot-separated part, decoded as base64url. exp must be a
    // JSON number inside an object. Fewer than three non-empty parts means there is no expiry.
    void accessTokenExpiry_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("exp"); // -1: unknown
        // Encodes JSON as base64url without padding, the way JWT segments are written.
        const auto segment = [](const QByteArray &json) {
            return QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        };
        QTest::newRow("three parts") << QStringLiteral("h.") + segment("{\"exp\":1700000000}") + QStringLiteral(".s")
                                     << qint64(1700000000);
        // 18 characters: needs padding to decode.
        QTest::newRow("unpadded payload") << QStringLiteral("h.") + segment("{\"exp\":17000}") + QStringLiteral(".s")
                                          << qint64(17000);
        QTest::newRow("url-safe alphabet") << QStringLiteral("h.") + segment("{\"exp\":5,\"n\":\">>>\"}")
                + QStringLiteral(".s") << qint64(5);
        // The runs of dots leave empty parts that are skipped, so the payload is still the second
        // non-empty part.
        QTest::newRow("empty parts are skipped") << QStringLiteral("h..") + segment("{\"exp\":9}") + QStringLiteral("..s")
                                                 << qint64(9);
        QTest::newRow("two parts") << QStringLiteral("h.") + segment("{\"exp\":9}") << qint64(-1);
        QTest::newRow("exp as text") << QStringLiteral("h.") + segment("{\"exp\":\"9\"}") + QStringLiteral(".s")
                                     << qint64(-1);
        QTest::newRow("payload not an object") << QStringLiteral("h.") + segment("[9]") + QStringLiteral(".s")
                                               << qint64(-1);
        // '*', '&' and '^' belong to neither base64 alphabet, so no expiry is read.
        QTest::newRow("payload not base64") << QStringLiteral("h.*&^.s") << qint64(-1);
    }
    void accessTokenExpiry()
    {
        QFETCH(QString, token);
        QFETCH(qint64, exp);
        const std::optional<QDateTime> expiry = TokenRefresher::accessTokenExpiry(token);
        QCOMPARE(expiry.has_value(), exp >= 0);
        if (expiry)
            QCOMPARE(expiry->toSecsSinceEpoch(), exp);
    }

    // A date must be an ISO 8601 string with both a time and a zone. Fractions are kept to the
    // millisecond and an offset is converted to UTC, so 04:04:05+01:00 equals 03:04:05Z. A date
    // alone or a missing zone fails with one message, and a number fails with a type message that
    // names the key.
    void dateDecoding_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("msecs"); // -1: fails
        QTest::addColumn<QString>("error");
        QTest::newRow("no fraction") << QByteArray("\"2025-01-02T03:04:05Z\"") << qint64(1735787045000) << "";
        QTest::newRow("fraction") << QByteArray("\"2025-01-02T03:04:05.123Z\"") << qint64(1735787045123) << "";
        QTest::newRow("offset") << QByteArray("\"2025-01-02T04:04:05+01:00\"") << qint64(1735787045000) << "";
        QTest::newRow("date only") << QByteArray("\"2025-01-02\"") << qint64(-1) << "Unrecognized date format";
        QTest::newRow("no zone") << QByteArray("\"2025-01-02T03:04:05\"") << qint64(-1) << "Unrecognized date format";
        QTest::newRow("number") << QByteArray("1735787045") << qint64(-1)
                                << "Type mismatch for key \"createdAt\": expected a date string";
    }
    void dateDecoding()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, msecs);
        QFETCH(QString, error);
        // A complete session record in which only createdAt varies, so any failure comes from that
        // field.
        const QByteArray json = "{\"id\":\"s\",\"kind\":\"desktop\",\"deviceName\":\"d\",\"os\":\"\",\"appVersion\":\"\","
                                "\"ip\":\"1.2.3.4\",\"createdAt\":" + value + ",\"lastSeenAt\":\"2025-01-02T03:04:05Z\","
                                "\"current\":true}";
        QString failure;
        const std::optional<RemoteSession> session =
            RemoteSession::fromJson(QJsonDocument::fromJson(json).object(), failure);
        QCOMPARE(session.has_value(), msecs >= 0);
        QCOMPARE(failure, error);
        if (session)
            QCOMPARE(session->createdAt.toMSecsSinceEpoch(), msecs);
    }

    // A user without name fails to decode. The caller sees only the generic error, one trace line
    // names the path and the missing key, and the complete userJson still decodes.
    void decodeFailureIsTracedAndReported()
    {
        TraceRecorder traces;
        const APIResult<RemoteUser> result =
            decodeResponse<RemoteUser>(QStringLiteral("/auth/me"), "{\"id\":\"u\",\"email\":\"e\"}");
        QCOMPARE(result.error(), APIError::server(QStringLiteral("Unexpected response from the server.")));
        QCOMPARE(traces.lines, QStringList{QStringLiteral("[API] decode failure for /auth/me: No value for key \"name\"")});
        QVERIFY(decodeResponse<RemoteUser>(QStringLiteral("/auth/me"), userJson).ok());
    }

    // Network and unauthorized errors map to fixed texts, and a server error to its own message.
    // Any other exception gets a generic text.
    void userMessages()
    {
        QCOMPARE(userMessage(APIError::network()), QStringLiteral("Could not reach Orvella. Check your connection and try again."));
        QCOMPARE(userMessage(APIError::unauthorized()), QStringLiteral("Your session has ended. Please sign in again."));
        QCOMPARE(userMessage(APIError::server(QStringLiteral("Nope"))), QStringLiteral("Nope"));
        QCOMPARE(userMessage(std::runtime_error("x")), QStringLiteral("Something went wrong. Please try again."));
    }

    // https is accepted with or without a path, and plain http only for a loopback host. The host
    // is judged as a whole, so a longer name that merely starts with a loopback address is
    // refused. Credentials in the URL, other schemes and relative URLs are refused as well.
    void baseUrlAcceptance_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://api.example.com" << true;
        QTest::newRow("https with path") << "https://example.com/api/" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8787" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8787" << true;
        QTest::newRow("http localhost") << "http://localhost:8787" << true;
        QTest::newRow("http elsewhere") << "http://api.example.com" << false;
        QTest::newRow("http private address") << "http://192.168.1.2" << false;
        QTest::newRow("http lookalike") << "http://127.0.0.1.example.com" << false;
        QTest::newRow("credentials in URL") << "https://user:pw@example.com" << false;
        QTest::newRow("other scheme") << "ftp://example.com" << false;
        QTest::newRow("relative") << "/api" << false;
    }
    void baseUrlAcceptance()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        QCOMPARE(AccountSettings::isAcceptableBaseUrl(QUrl(url)), accepted);
        // resolveBaseUrl falls back to the built-in URL whenever the candidate is unacceptable, so
        // it agrees with isAcceptableBaseUrl on every row.
        const QUrl resolved = AccountSettings::resolveBaseUrl(url, QStringLiteral("https://built.in"), "TEST");
        QCOMPARE(resolved, accepted ? QUrl(url) : QUrl(QStringLiteral("https://built.in")));
    }
};

// Runs the tests with a QCoreApplication and no GUI, which is enough for the networking and event
// loops used here.
QTEST_GUILESS_MAIN(APIClientTest)
#include "tst_api_client.moc"
