/*
 * Tests how AuthManager signs in through the browser, restores a session at launch and ends it,
 * using the fakes supplied by AccountRig. SignInRig builds an AuthManager on the rig's client,
 * credential store, clock and backend. Its browser records each page it is asked to open, and
 * callbackFromSignInPage follows that page's redirect over real HTTP to obtain the callback URL.
 * Each test drives AuthManager's coroutines to completion with QCoro::waitFor. It then checks
 * phase, user, stored tokens, saved defaults and the requests the fake backend received.
 */
#include "AccountRig.h"

#include "account/AuthManager.h"
#include "fakes/FakeWebBrowser.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using namespace orvella;
using namespace std::chrono_literals;
using Answer = FakeBackend::Answer;

namespace {

// A manager wired to the rig's client, with a browser that records what it opens.
struct SignInRig : AccountRig
{
    // The idle timeout is handed to AccountRig. The device name mixes a typographic apostrophe,
    // "+" and "&" so the sign-in page test can check how each is escaped.
    explicit SignInRig(std::chrono::milliseconds idleTimeout = 400ms)
        : AccountRig(idleTimeout)
        , auth(AuthManager::Services{api, refresher, keychain, defaults, clock, browser, backend.baseUrl(),
                                     QStringLiteral("Ada\u2019s C++ & Co")})
    {
        // Counts onSignedIn emissions; the failure tests expect zero and a successful browser
        // sign-in expects exactly one.
        QObject::connect(&auth, &AuthManager::onSignedIn, [this] { ++broughtToFront; });
    }

    // What the browser would do with the page it was given: follow the sign-in
    // page's redirect, which carries the callback URL.
    QUrl callbackFromSignInPage()
    {
        // The reply is declared after the manager, so it is destroyed first and never outlives it.
        QNetworkAccessManager network;
        QNetworkRequest request(browser.opened.constLast());
        // Manual redirect policy stops Qt from following the redirect, which leaves the Location
        // header readable; its custom-scheme target could not be fetched anyway.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // Waits at most 10 seconds; on timeout the header is empty and the returned URL is
        // invalid.
        finished.wait(10000);
        return QUrl::fromEncoded(reply->rawHeader("Location"));
    }

    QUrl callback(const QString &query) const
    {
        // Builds a callback on the scheme, host and path that callbackChecks shows AuthManager
        // accepts, so only the query decides the outcome.
        QUrl url(QStringLiteral("orvella://auth/callback"));
        url.setQuery(query);
        return url;
    }

    // Blocks until handleCallback's coroutine ends, so callers can check phase and requests right
    // after.
    void handle(const QUrl &url) { QCoro::waitFor(auth.handleCallback(url)); }

    // Tokens stored as a sign-in through the browser leaves them.
    void signIn()
    {
        AccountRig::signIn();
        // Without this flag restoreSession never reads the credential store (see
        // launchTouchesTheCredentialStoreOnlyAfterASignIn), so tests that restore need it.
        defaults.setValue(QStringLiteral("hasSavedSignIn"), true);
    }

    // defaults and browser are declared before auth so they are constructed first; AuthManager's
    // Services refers to both.
    FakeUserDefaults defaults;
    FakeWebBrowser browser;
    AuthManager auth;
    int broughtToFront = 0;
};

} // namespace

class AuthManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void proofKeyIsS256()
    {
        // The worked example of RFC 7636.
        QCOMPARE(AuthManager::codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
        // The base64url alphabet: letters, digits, "-" and "_" with no "=" padding.
        const QRegularExpression base64url(QStringLiteral("^[A-Za-z0-9_-]+$"));
        const QString verifier = AuthManager::makeRandomToken(32);
        // The lengths match n bytes in unpadded base64url: 32 bytes are 256 bits, and 256/6 rounds
        // up to 43 characters; 16 bytes give 22.
        QCOMPARE(verifier.size(), 43);
        QVERIFY(base64url.match(verifier).hasMatch());
        QCOMPARE(AuthManager::makeRandomToken(16).size(), 22);
        // Two draws must differ, so the verifier is not a constant.
        QVERIFY(AuthManager::makeRandomToken(32) != verifier);
    }

    void startSignInOpensTheSignInPage()
    {
        SignInRig rig;
        rig.auth.startSignIn();
        QCOMPARE(rig.auth.phase(), AuthPhase::waitingForBrowser);
        QCOMPARE(rig.browser.opened.size(), 1);
        const QUrl page = rig.browser.opened.first();
        QCOMPARE(page.path(), QStringLiteral("/desktop-login"));
        const QList<QPair<QString, QString>> items = QUrlQuery(page).queryItems(QUrl::FullyDecoded);
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].first, QStringLiteral("challenge"));
        // Only the challenge appears in the page URL; the verifier stays in the pending sign-in
        // until the code exchange.
        QCOMPARE(items[0].second, AuthManager::codeChallenge(rig.auth.pending()->verifier));
        QCOMPARE(items[1], qMakePair(QStringLiteral("state"), rig.auth.pending()->state));
        QCOMPARE(rig.auth.pending()->state.size(), 22);
        // startedAt comes from the fake clock; callbackChecks measures callback age against it.
        QCOMPARE(rig.auth.pending()->startedAt, rig.clock.now());
        // The device name goes unchanged, with "+" and "&" escaped so the page reads them back.
        QCOMPARE(items[2], qMakePair(QStringLiteral("device"), QStringLiteral("Ada\u2019s C++ & Co")));
        // UTF-8 percent-encoding of the name: the apostrophe becomes %E2%80%99, spaces %20, "+"
        // %2B and "&" %26, so the page cannot read "+" as a space or "&" as a new parameter.
        QVERIFY(page.toEncoded().contains("device=Ada%E2%80%99s%20C%2B%2B%20%26%20Co"));
    }

    void callbackChecks_data()
    {
        QTest::addColumn<QString>("url");       // {state} stands for the pending state
        QTest::addColumn<double>("ageSeconds");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("exchangedCode"); // empty: ignored

        // The pair brackets the code length limit: 128 characters are exchanged, 129 are rejected.
        const QString code128(128, QLatin1Char('c'));
        const QString code129(129, QLatin1Char('c'));
        QTest::newRow("valid") << "orvella://auth/callback?code=abc&state={state}" << 10.0 << true << "abc";
        QTest::newRow("wrong scheme") << "https://auth/callback?code=abc&state={state}" << 10.0 << true << "";
        QTest::newRow("wrong host") << "orvella://other/callback?code=abc&state={state}" << 10.0 << true << "";
        QTest::newRow("wrong path") << "orvella://auth/callback/x?code=abc&state={state}" << 10.0 << true << "";
        QTest::newRow("nothing pending") << "orvella://auth/callback?code=abc&state={state}" << 10.0 << false << "";
        // Together with the next row this brackets the age limit: 599.9 seconds is accepted, 600
        // seconds is not.
        QTest::newRow("599.9 s old") << "orvella://auth/callback?code=abc&state={state}" << 599.9 << true << "abc";
        QTest::newRow("600 s old") << "orvella://auth/callback?code=abc&state={state}" << 600.0 << true << "";
        QTest::newRow("no code") << "orvella://auth/callback?state={state}" << 10.0 << true << "";
        QTest::newRow("empty code") << "orvella://auth/callback?code=&state={state}" << 10.0 << true << "";
        QTest::newRow("no state") << "orvella://auth/callback?code=abc" << 10.0 << true << "";
        // The forged state has the 22-character length of a real one, so only its value can cause
        // the rejection.
        QTest::newRow("forged state") << "orvella://auth/callback?code=abc&state=AAAAAAAAAAAAAAAAAAAAAA" << 10.0 << true
                                      << "";
        // With repeated keys the first value is used: "first" is exchanged. In the next row the
        // first state is "forged", so that callback fails even though the real state follows.
        QTest::newRow("first code counts") << "orvella://auth/callback?code=first&code=second&state={state}" << 10.0
                                           << true << "first";
        QTest::newRow("first state counts") << "orvella://auth/callback?code=abc&state=forged&state={state}" << 10.0
                                            << true << "";
        QTest::newRow("128-character code") << QStringLiteral("orvella://auth/callback?code=") + code128 + QStringLiteral("&state={state}") << 10.0
                                            << true << code128;
        QTest::newRow("129-character code") << QStringLiteral("orvella://auth/callback?code=") + code129 + QStringLiteral("&state={state}") << 10.0
                                            << true << "";
    }
    void callbackChecks()
    {
        QFETCH(QString, url);
        QFETCH(double, ageSeconds);
        QFETCH(bool, pending);
        QFETCH(QString, exchangedCode);

        SignInRig rig;
        rig.auth.startSignIn();
        // Copied because cancelSignIn clears the pending sign-in, while the row still needs its
        // state and verifier.
        const PendingSignIn sent = *rig.auth.pending();
        if (!pending)
            rig.auth.cancelSignIn();
        // Ages the pending sign-in by the row's seconds before the callback arrives.
        rig.clock.advance(ageSeconds);
        // The exchange is scripted to fail with 400, so accepted rows stop after sending it; the
        // test checks only what was sent.
        rig.backend.script("POST", QStringLiteral("/auth/desktop/token"), {Answer::json(400, "{\"message\":\"x\"}")});

        // The URL is copied before replace, which modifies the string it is called on.
        rig.handle(QUrl(QString(url).replace(QStringLiteral("{state}"), sent.state)));
        const QList<FakeBackend::Request> exchanges = rig.backend.requestsTo("POST", QStringLiteral("/auth/desktop/token"));
        if (exchangedCode.isEmpty()) {
            QVERIFY(exchanges.isEmpty());
            // A rejected callback is silent: no request, no error message, and the pending sign-in
            // and phase are left as they were.
            QCOMPARE(rig.auth.phase(), pending ? AuthPhase::waitingForBrowser : AuthPhase::signedOut);
            QCOMPARE(rig.auth.pending().has_value(), pending);
            QVERIFY(!rig.auth.errorMessage());
            return;
        }
        QCOMPARE(exchanges.size(), 1);
        QCOMPARE(exchanges[0].json().value(QStringLiteral("code")).toString(), exchangedCode);
        QCOMPARE(exchanges[0].json().value(QStringLiteral("codeVerifier")).toString(), sent.verifier);
        // The pending sign-in is consumed once a code is sent, even though this exchange fails.
        QVERIFY(!rig.auth.pending());
    }

    void aNewSignInForgetsTheEarlierState()
    {
        SignInRig rig;
        rig.auth.startSignIn();
        const QString firstState = rig.auth.pending()->state;
        rig.auth.startSignIn();
        QCOMPARE(rig.auth.phase(), AuthPhase::waitingForBrowser);
        QVERIFY(rig.auth.pending()->state != firstState);
        // After a restart only the newest state is accepted; a callback carrying the first one
        // sends nothing and keeps waiting.
        rig.handle(rig.callback(QStringLiteral("code=abc&state=") + firstState));
        QVERIFY(rig.backend.requests.isEmpty());
        QCOMPARE(rig.auth.phase(), AuthPhase::waitingForBrowser);
    }

    void signInThroughTheBrowser()
    {
        SignInRig rig;
        rig.auth.startSignIn();
        // The fake backend's sign-in page redirects to the callback carrying the code and the
        // state it was given.
        const QUrl callback = rig.callbackFromSignInPage();
        QCOMPARE(callback.scheme(), QStringLiteral("orvella"));

        // The backend checks the verifier against the challenge the page saw.
        rig.handle(callback);
        QCOMPARE(rig.auth.phase(), AuthPhase::signedIn);
        QVERIFY(!rig.auth.errorMessage());
        QCOMPARE(rig.auth.user()->email, QStringLiteral("ada@example.com"));
        QVERIFY(rig.backend.validRefreshTokens.contains(QString::fromUtf8(rig.stored("refresh-token"))));
        QVERIFY(rig.backend.validAccessTokens.contains(QString::fromUtf8(rig.stored("session-token"))));
        // The refresh token is the first item written to the credential store, ahead of the access
        // token.
        QCOMPARE(rig.credentials.log.first(), QStringLiteral("write com.halvbrook.orvella/refresh-token"));
        QCOMPARE(QJsonDocument::fromJson(rig.defaults.value(QStringLiteral("cachedUser")).toByteArray()).object(),
                 rig.backend.user);
        QCOMPARE(rig.broughtToFront, 1);
        QVERIFY(rig.auth.hasRefreshTimer());
        // The profile refresh that follows loaded the sessions.
        QCOMPARE(rig.auth.sessions().size(), 2);
        QVERIFY(rig.auth.sessions().first().current);
        // The second session's last-seen time keeps its milliseconds (250) after parsing.
        QCOMPARE(rig.auth.sessions().last().lastSeenAt.time().msec(), 250);
        QVERIFY(!rig.auth.isLoadingSessions());
    }

    void exchangeFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failWrite");
        QTest::addColumn<QString>("message");
        QTest::newRow("rate limited") << 429 << QByteArray("{}") << "" << "Too many attempts. Wait a minute and try again.";
        QTest::newRow("401 clears nothing") << 401 << QByteArray("{}") << ""
                                            << "Your session has ended. Please sign in again.";
        // A 200 answer carrying only "token" cannot be decoded into a sign-in.
        QTest::newRow("undecodable answer") << 200 << QByteArray("{\"token\":\"t\"}") << ""
                                            << "Unexpected response from the server.";
        // These rows leave the body empty, so no answer is scripted and the backend's normal
        // exchange succeeds; the failure comes from the refused keychain write.
        QTest::newRow("keychain refuses the refresh token")
            << 200 << QByteArray() << "refresh-token" << "Could not save your sign-in to the Keychain.";
        QTest::newRow("keychain refuses the access token")
            << 200 << QByteArray() << "session-token" << "Could not save your sign-in to the Keychain.";
    }
    void exchangeFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failWrite);
        QFETCH(QString, message);
        SignInRig rig;
        // A pre-existing refresh token lets the test check that a failed exchange leaves it
        // untouched.
        rig.store("refresh-token", QStringLiteral("older"));
        if (!body.isEmpty())
            rig.backend.script("POST", QStringLiteral("/auth/desktop/token"), {Answer::json(status, body)});
        if (!failWrite.isEmpty())
            rig.credentials.failWritesTo = {failWrite};
        rig.auth.startSignIn();
        rig.handle(rig.callbackFromSignInPage());
        QCOMPARE(rig.auth.phase(), AuthPhase::signedOut);
        QCOMPARE(rig.auth.errorMessage().value_or(QString()), message);
        QVERIFY(!rig.auth.user());
        QVERIFY(!rig.auth.hasRefreshTimer());
        QCOMPARE(rig.broughtToFront, 0);
        if (failWrite.isEmpty()) // a failed exchange touches no stored token
            QCOMPARE(rig.stored("refresh-token"), QByteArray("older"));
    }

    void restoreAtLaunch()
    {
        SignInRig rig;
        rig.signIn();
        // No cached user: signed in at once, the user arrives with "/auth/me".
        QCoro::Task<> restoring = rig.auth.restoreSession();
        // restoreSession sets the phase and the refresh timer before its first suspension, so both
        // hold before "/auth/me" answers.
        QCOMPARE(rig.auth.phase(), AuthPhase::signedIn);
        QVERIFY(!rig.auth.user());
        QVERIFY(rig.auth.hasRefreshTimer());
        QCoro::waitFor(restoring);
        QCOMPARE(rig.auth.user()->name, QStringLiteral("Ada"));
        QCOMPARE(rig.auth.sessions().size(), 2);
    }

    // The launch reads the credential store only when a sign-in was saved
    // before: opening it may make the desktop ask to create a wallet.
    void launchTouchesTheCredentialStoreOnlyAfterASignIn()
    {
        SignInRig rig;
        // The call goes through the AccountRig reference so that SignInRig::signIn, which sets
        // hasSavedSignIn, is not used.
        AccountRig &plain = rig;
        plain.signIn(); // tokens left behind, but no sign-in on record
        QCoro::waitFor(rig.auth.restoreSession());
        QCOMPARE(rig.auth.phase(), AuthPhase::signedOut);
        QVERIFY(rig.credentials.reads.isEmpty());
        QVERIFY(rig.backend.requests.isEmpty());

        // A sign-in through the browser puts it on record ...
        rig.auth.startSignIn();
        rig.handle(rig.callbackFromSignInPage());
        QCOMPARE(rig.auth.phase(), AuthPhase::signedIn);
        QCOMPARE(rig.defaults.value(QStringLiteral("hasSavedSignIn")), QVariant(true));
        // A fresh rig stands in for the next launch; only the saved-sign-in flag is carried over,
        // and restoring then reads the store once.
        SignInRig relaunched;
        relaunched.defaults.setValue(QStringLiteral("hasSavedSignIn"), true);
        QCoro::waitFor(relaunched.auth.restoreSession());
        QCOMPARE(relaunched.credentials.reads.size(), 1);

        // ... and signing out takes it off.
        QCoro::waitFor(rig.auth.signOut());
        // Signing out removes the flag entirely rather than setting it to false.
        QVERIFY(!rig.defaults.value(QStringLiteral("hasSavedSignIn")).isValid());
        rig.credentials.reads.clear();
        QCoro::waitFor(rig.auth.restoreSession());
        QVERIFY(rig.credentials.reads.isEmpty());
    }

    void restoreWithCachedUserAndWithoutTokens()
    {
        SignInRig rig;
        // A cached user without saved sign-in or tokens stays signed out and sends no request.
        rig.defaults.setValue(QStringLiteral("cachedUser"), QByteArray("{\"id\":\"u-9\",\"email\":\"e@x\",\"name\":\"Cached\"}"));
        QCoro::waitFor(rig.auth.restoreSession());
        QCOMPARE(rig.auth.phase(), AuthPhase::signedOut);
        QVERIFY(rig.backend.requests.isEmpty());

        rig.signIn();
        rig.backend.script("GET", QStringLiteral("/auth/me"), {Answer::hang()});
        QCoro::Task<> restoring = rig.auth.restoreSession();
        // The cached user is shown while "/auth/me" is still unanswered.
        QCOMPARE(rig.auth.user()->name, QStringLiteral("Cached"));
        // Waits for the restore to end before the rig and its backend are destroyed.
        QCoro::waitFor(restoring);
    }

    void unauthorizedThatSurvivesTheRefreshSignsOut()
    {
        SignInRig rig;
        rig.signIn();
        QCoro::waitFor(rig.auth.restoreSession());
        QCOMPARE(rig.auth.phase(), AuthPhase::signedIn);
        // Two 401 answers: the first triggers one token refresh and the retried request fails
        // again, which signs out.
        rig.backend.script("GET", QStringLiteral("/auth/sessions"), {Answer::json(401, "{}"), Answer::json(401, "{}")});
        QCoro::waitFor(rig.auth.refreshProfile());
        // The refresh is attempted once only, even though the retry is also refused.
        QCOMPARE(rig.backend.count("POST", QStringLiteral("/auth/refresh")), 1);
        QCOMPARE(rig.auth.phase(), AuthPhase::signedOut);
        QVERIFY(!rig.has("session-token"));
        QVERIFY(!rig.has("refresh-token"));
        // Signing out after a refused refresh clears both tokens, the cached user, the sessions
        // and the refresh timer.
        QVERIFY(!rig.defaults.value(QStringLiteral("cachedUser")).isValid());
        QVERIFY(!rig.auth.user());
        QVERIFY(rig.auth.sessions().isEmpty());
        QVERIFY(!rig.auth.hasRefreshTimer());
        QVERIFY(!rig.auth.isLoadingSessions());
        QCOMPARE(*rig.auth.errorMessage(), QStringLiteral("Your session has ended. Please sign in again."));
    }

    void otherProfileFailuresKeepTheSession()
    {
        SignInRig rig;
        rig.signIn();
        QCoro::waitFor(rig.auth.restoreSession());
        const QList<RemoteSession> before = rig.auth.sessions();
        rig.backend.user.insert(QStringLiteral("name"), QStringLiteral("Ada L."));
        // A 500 with a message shows that message as the error but keeps the session and the
        // earlier session list.
        rig.backend.script("GET", QStringLiteral("/auth/sessions"), {Answer::json(500, "{\"message\":\"Maintenance\"}")});
        QCoro::waitFor(rig.auth.refreshProfile());
        QCOMPARE(rig.auth.phase(), AuthPhase::signedIn);
        QCOMPARE(rig.auth.user()->name, QStringLiteral("Ada L.")); // set before the sessions failed
        QCOMPARE(rig.auth.sessions(), before);
        QCOMPARE(*rig.auth.errorMessage(), QStringLiteral("Maintenance"));
    }

    void refreshProfileSendsNothingUnlessSignedIn()
    {
        SignInRig rig;
        rig.signIn();
        // The first call runs while signed out and the second while waiting for the browser;
        // neither sends a request.
        QCoro::waitFor(rig.auth.refreshProfile());
        rig.auth.startSignIn();
        QCoro::waitFor(rig.auth.refreshProfile());
        QVERIFY(rig.backend.requests.isEmpty());
    }

    void revokingSessions()
    {
        SignInRig rig;
        rig.signIn();
        QCoro::waitFor(rig.auth.restoreSession());
        // Revoking the other sessions leaves only the current one in the list.
        QCoro::waitFor(rig.auth.revokeOtherSessions());
        QCOMPARE(rig.backend.count("DELETE", QStringLiteral("/auth/sessions")), 1);
        QCOMPARE(rig.auth.sessions().size(), 1);
        QVERIFY(rig.auth.sessions().first().current);

        // An identifier from the backend stays one path segment.
        RemoteSession odd;
        odd.id = QStringLiteral("../me/x y");
        QCoro::waitFor(rig.auth.revokeSession(odd));
        const FakeBackend::Request sent = rig.backend.requests.constLast();
        QCOMPARE(sent.method, QByteArray("DELETE"));
        // "/" and the space are percent-encoded, so the id stays one segment; the backend's "No
        // such session" becomes the error and the phase stays signed in.
        QCOMPARE(sent.url.path(QUrl::FullyEncoded), QStringLiteral("/auth/sessions/..%2Fme%2Fx%20y"));
        QCOMPARE(*rig.auth.errorMessage(), QStringLiteral("No such session"));
        QCOMPARE(rig.auth.phase(), AuthPhase::signedIn);

        // A dot segment would name another resource: nothing is sent.
        const qsizetype sentBefore = rig.backend.requests.size();
        // ".." is refused before sending and reported with the generic unexpected-response
        // message.
        odd.id = QStringLiteral("..");
        QCoro::waitFor(rig.auth.revokeSession(odd));
        QCOMPARE(rig.backend.requests.size(), sentBefore);
        QCOMPARE(*rig.auth.errorMessage(), QStringLiteral("Unexpected response from the server."));
    }

    void signOutWithoutAServer()
    {
        // A 300 ms idle timeout limits how long sign-out waits for the hanging logout.
        SignInRig rig(300ms);
        rig.signIn();
        QCoro::waitFor(rig.auth.restoreSession());
        rig.backend.script("POST", QStringLiteral("/auth/logout"), {Answer::hang(), Answer::hang()});
        QCoro::waitFor(rig.auth.signOut());
        // Only one logout request is sent, although two hanging answers are scripted.
        QCOMPARE(rig.backend.count("POST", QStringLiteral("/auth/logout")), 1);
        QCOMPARE(rig.auth.phase(), AuthPhase::signedOut);
        QVERIFY(!rig.has("session-token"));
        QVERIFY(!rig.has("refresh-token"));
        QVERIFY(!rig.auth.errorMessage());
        // Sign-out deletes the access token and then the refresh token, without an error, even
        // though the server never answered.
        const QStringList deletes = rig.credentials.log.filter(QStringLiteral("delete"));
        QCOMPARE(deletes, (QStringList{QStringLiteral("delete com.halvbrook.orvella/session-token"),
                                       QStringLiteral("delete com.halvbrook.orvella/refresh-token")}));
    }

    void hourlyCheckEndsARejectedSession()
    {
        SignInRig rig;
        rig.signIn();
        QCoro::waitFor(rig.auth.restoreSession());
        // Close to expiry, and the backend no longer takes the refresh token.
        rig.store("session-token", FakeBackend::jwtWithExpiry(rig.clock.now().toSecsSinceEpoch() + 3600));
        rig.backend.validRefreshTokens.clear();
        QCoro::waitFor(rig.auth.checkTokenExpiry());
        QCOMPARE(rig.auth.phase(), AuthPhase::signedOut);
        QCOMPARE(*rig.auth.errorMessage(), QStringLiteral("Your session has ended. Please sign in again."));
    }
};

// Runs the tests with a non-GUI application, whose event loop serves the network replies and the
// coroutines.
QTEST_GUILESS_MAIN(AuthManagerTest)
#include "tst_auth_manager.moc"
