/*
 * Drives the account life cycle on top of APIClient, TokenRefresher and the keychain. startSignIn
 * creates a proof-key verifier and a state and opens the web sign-in page. handleCallback accepts
 * only a matching, recent callback; exchange then trades the code for tokens, stores them and
 * loads the profile and sessions. restoreSession resumes a saved sign-in at launch, and an hourly
 * timer checks token expiry. Authenticated failures go through handleError, where unauthorized
 * clears the tokens, the cached user and the marker; changed announces state changes.
 */
#include "account/AuthManager.h"

#include "account/APIClient.h"
#include "account/AccountSettings.h"
#include "account/Characters.h"
#include "account/DeviceIdentity.h"
#include "account/KeychainStore.h"
#include "account/TokenRefresher.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/WebBrowser.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <vector>

namespace orvella {
namespace {

// Holds the signed-in user as compact JSON, and also counts as a sign-in marker at launch.
const QString cachedUserKey = QStringLiteral("cachedUser");
// Set once a sign-in is saved, removed with it: only then is there anything
// in the credential store to restore at launch.
const QString savedSignInKey = QStringLiteral("hasSavedSignIn");

QString base64Url(const QByteArray &bytes)
{
    // URL-safe alphabet without "=" padding, so 32 bytes give 43 characters and 16 give 22.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The first item of that name that has a value.
std::optional<QString> firstQueryValue(const QList<QPair<QString, QString>> &items, const QString &name)
{
    for (const auto &item : items) {
        if (item.first == name)
            return item.second.isEmpty() ? std::nullopt : std::optional<QString>(item.second);
    }
    return std::nullopt;
}

} // namespace

AuthManager::AuthManager(Services services, QObject *parent)
    : QObject(parent)
    , services(std::move(services))
{
    // One hour in milliseconds. The timer repeats until clearLocalSession stops it.
    refreshTimer.setInterval(3600 * 1000);
    connect(&refreshTimer, &QTimer::timeout, this, [this] { checkTokenExpiry(); });
}

AuthManager::~AuthManager() = default;

QString AuthManager::makeRandomToken(int byteCount)
{
    // Rounded up to whole words so the buffer holds at least byteCount bytes: 32 bytes take 8
    // words, and 5 would take 2 words and keep the first 5 of their 8 bytes.
    std::vector<quint32> words((std::size_t(byteCount) + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), byteCount);
    return base64Url(bytes);
}

QString AuthManager::codeChallenge(const QString &verifier)
{
    // SHA-256 of the verifier's UTF-8 bytes in base64url without padding, which is 43 characters.
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

void AuthManager::setPhase(AuthPhase phase)
{
    // changed is emitted only on a real change, so setting the same phase again is silent;
    // setErrorMessage works the same way.
    if (phase_ == phase)
        return;
    phase_ = phase;
    Q_EMIT changed();
}

void AuthManager::setErrorMessage(std::optional<QString> message)
{
    if (errorMessage_ == message)
        return;
    errorMessage_ = std::move(message);
    Q_EMIT changed();
}

QUrl AuthManager::signInPageUrl(const QString &challenge, const QString &state) const
{
    QUrl url = services.webSiteBaseUrl;
    // Without a valid URL with a host there is no page, and the empty result makes startSignIn
    // return without opening the browser.
    if (!url.isValid() || url.host().isEmpty())
        return {};
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/desktop-login"), QUrl::TolerantMode);
    // Every value fully escaped, so that "+", "&" or "=" in a device name stay data.
    const auto item = [](const char *key, const QString &value) {
        return QLatin1String(key) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    // The order is challenge, state, device. toPercentEncoding leaves only unreserved characters
    // as they are, so a device name "A&B" is sent as "A%26B".
    url.setQuery(item("challenge", challenge) + QLatin1Char('&') + item("state", state) + QLatin1Char('&')
                     + item("device", services.deviceName),
                 QUrl::TolerantMode);
    return url.isValid() ? url : QUrl();
}

void AuthManager::startSignIn()
{
    const QString verifier = makeRandomToken(32);
    const QString state = makeRandomToken(16);
    // The pending record is set before the page is checked, so it replaces any earlier attempt
    // even when no page can be built. Its start time bounds the callback's ten-minute window.
    pending_ = PendingSignIn{verifier, state, services.clock.now()};
    const QUrl page = signInPageUrl(codeChallenge(verifier), state);
    if (page.isEmpty())
        return;
    // The error is cleared and the phase changed only once a page exists, and then the browser
    // opens.
    setErrorMessage(std::nullopt);
    setPhase(AuthPhase::waitingForBrowser);
    services.browser.openUrl(page);
}

void AuthManager::cancelSignIn()
{
    // Without a pending record, any later callback for this attempt is ignored.
    pending_.reset();
    setPhase(AuthPhase::signedOut);
}

QCoro::Task<> AuthManager::handleCallback(QUrl url)
{
    // Anything unexpected is ignored without a word: the URL comes from outside.
    if (url.scheme() != QLatin1String("orvella") || url.host() != QLatin1String("auth")
        || url.path() != QLatin1String("/callback"))
        co_return;
    if (!pending_)
        co_return;
    // A callback 600 seconds or more after startSignIn is ignored, and the pending record stays.
    if (pending_->startedAt.msecsTo(services.clock.now()) >= 600 * 1000LL)
        co_return;
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    const std::optional<QString> code = firstQueryValue(items, QStringLiteral("code"));
    if (!code)
        co_return;
    const std::optional<QString> state = firstQueryValue(items, QStringLiteral("state"));
    if (!state || *state != pending_->state)
        co_return;
    // A code longer than 128, as counted by characterCount, is dropped.
    if (characterCount(*code) > 128)
        co_return;

    // Copied before the reset, and the reset comes before any await, so a second callback during
    // the exchange finds nothing pending and is ignored.
    const QString verifier = pending_->verifier;
    pending_.reset();
    setPhase(AuthPhase::exchanging);
    co_await exchange(*code, verifier);
}

QCoro::Task<> AuthManager::exchange(QString code, QString verifier)
{
    const QString path = QStringLiteral("/auth/desktop/token");
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("code"), code},
                                                      {QStringLiteral("codeVerifier"), verifier}})
                                .toJson(QJsonDocument::Compact);
    // Sent without authorization, as no tokens exist yet.
    const APIResult<QByteArray> answer = co_await services.api.send(HttpMethod::POST, path, body, false);
    APIResult<AuthResponse> response = answer.ok() ? decodeResponse<AuthResponse>(path, answer.value())
                                                   : APIResult<AuthResponse>(answer.error());
    if (!response.ok()) {
        // Not handleError: nothing local is cleared for a failed exchange.
        setPhase(AuthPhase::signedOut);
        setErrorMessage(userMessage(response.error()));
        co_return;
    }

    const AuthResponse &auth = response.value();
    // The refresh token is saved first and the access token only if that succeeded. If either save
    // fails, the phase returns to signedOut with the keychain text.
    bool stored = co_await services.keychain.save(auth.refreshToken, KeychainAccount::refresh);
    if (stored)
        stored = co_await services.keychain.save(auth.token, KeychainAccount::access);
    if (!stored) {
        setErrorMessage(TokenRefresher::keychainFailureText());
        setPhase(AuthPhase::signedOut);
        co_return;
    }

    // The marker and the cached user are written only after both tokens are stored, so
    // restoreSession at a later launch has something to read.
    services.defaults.setValue(savedSignInKey, true);
    setUser(auth.user);
    setPhase(AuthPhase::signedIn);
    setErrorMessage(std::nullopt);
    startRefreshTimer();
    // Emitted before the profile load, so listeners do not wait for the network.
    Q_EMIT onSignedIn();
    co_await refreshProfile();
}

void AuthManager::setUser(const RemoteUser &user)
{
    user_ = user;
    services.defaults.setValue(cachedUserKey, QJsonDocument(user.toJson()).toJson(QJsonDocument::Compact));
    Q_EMIT changed();
}

std::optional<RemoteUser> AuthManager::loadCachedUser() const
{
    const QVariant stored = services.defaults.value(cachedUserKey);
    if (!stored.isValid())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toByteArray());
    QString error;
    // Unparsable stored text gives an empty object, and RemoteUser::fromJson decides what that
    // yields.
    return RemoteUser::fromJson(document.object(), error);
}

QCoro::Task<> AuthManager::restoreSession()
{
    // Nobody ever signed in here: leave the credential store alone, as
    // opening it can make the desktop ask the user to create a keyring or
    // wallet. A cached user counts for sign-ins saved before the marker.
    if (!services.defaults.value(savedSignInKey).toBool() && !services.defaults.value(cachedUserKey).isValid())
        co_return;
    const std::optional<QString> refreshToken = co_await services.keychain.read(KeychainAccount::refresh);
    // Without a refresh token there is no session to resume, and the state stays signed out.
    if (!refreshToken)
        co_return;
    user_ = loadCachedUser();
    // Set directly rather than through setPhase, so one changed signal covers both the user and
    // the phase.
    phase_ = AuthPhase::signedIn;
    Q_EMIT changed();
    startRefreshTimer();
    // The access token is not checked here; the first call refreshes it if needed.
    co_await refreshProfile();
}

void AuthManager::startRefreshTimer()
{
    refreshTimer.start();
}

QCoro::Task<> AuthManager::checkTokenExpiry()
{
    // A refresh error is handled like any call's, so an unauthorized one signs the user out
    // locally.
    const APIStatus status = co_await services.refresher.refreshIfNeeded();
    if (status)
        co_await handleError(*status);
}

QCoro::Task<> AuthManager::refreshProfile()
{
    // Runs only when signed in; exchange and restoreSession set signedIn before calling it.
    if (phase_ != AuthPhase::signedIn)
        co_return;
    isLoadingSessions_ = true;
    Q_EMIT changed();

    const QString mePath = QStringLiteral("/auth/me");
    // The profile is loaded first, and if it fails the sessions are not requested.
    const APIResult<QByteArray> me = co_await services.api.send(HttpMethod::GET, mePath, std::nullopt, true);
    APIResult<RemoteUser> user = me.ok() ? decodeResponse<RemoteUser>(mePath, me.value()) : APIResult<RemoteUser>(me.error());
    if (!user.ok()) {
        co_await handleError(user.error());
        isLoadingSessions_ = false;
        Q_EMIT changed();
        co_return;
    }
    setUser(user.value());

    const QString sessionsPath = QStringLiteral("/auth/sessions");
    const APIResult<QByteArray> list = co_await services.api.send(HttpMethod::GET, sessionsPath, std::nullopt, true);
    APIResult<SessionList> sessions =
        list.ok() ? decodeResponse<SessionList>(sessionsPath, list.value()) : APIResult<SessionList>(list.error());
    if (!sessions.ok()) {
        co_await handleError(sessions.error());
        isLoadingSessions_ = false;
        Q_EMIT changed();
        co_return;
    }
    sessions_ = sessions.value().sessions;
    // Reset directly so that the single changed below covers it too.
    errorMessage_.reset();
    isLoadingSessions_ = false;
    Q_EMIT changed();
}

QCoro::Task<> AuthManager::revokeSession(RemoteSession session)
{
    // The identifier is the backend's data: escaped so that it stays one path
    // segment. "." and ".." cannot be one, so they are not sent at all.
    if (session.id.isEmpty() || session.id == QLatin1String(".") || session.id == QLatin1String("..")) {
        co_await handleError(APIError::server(unexpectedResponseText()));
        co_return;
    }
    // Escaping keeps a "/" inside the segment: the id "a/b" gives "/auth/sessions/a%2Fb".
    const QString path = QStringLiteral("/auth/sessions/") + QString::fromLatin1(QUrl::toPercentEncoding(session.id));
    const APIResult<QByteArray> answer = co_await services.api.send(HttpMethod::DELETE_, path, std::nullopt, true);
    if (!answer.ok()) {
        co_await handleError(answer.error());
        co_return;
    }
    co_await refreshProfile();
}

QCoro::Task<> AuthManager::revokeOtherSessions()
{
    const QString path = QStringLiteral("/auth/sessions");
    const APIResult<QByteArray> answer = co_await services.api.send(HttpMethod::DELETE_, path, std::nullopt, true);
    // The answer must decode as Revoked even though only success is used, and an undecodable body
    // is reported as an unexpected response.
    APIResult<Revoked> revoked = answer.ok() ? decodeResponse<Revoked>(path, answer.value()) : APIResult<Revoked>(answer.error());
    if (!revoked.ok()) {
        co_await handleError(revoked.error());
        co_return;
    }
    co_await refreshProfile();
}

QCoro::Task<> AuthManager::signOut()
{
    // The outcome does not matter: this machine is signed out either way.
    co_await services.api.send(HttpMethod::POST, QStringLiteral("/auth/logout"), std::nullopt, true);
    // The call needs authorization, so a 401 can still lead to one refresh and repeat before the
    // local session is cleared.
    co_await clearLocalSession();
}

QCoro::Task<> AuthManager::clearLocalSession()
{
    // The timer is stopped first, so no expiry check fires after the local session begins to be
    // cleared.
    refreshTimer.stop();
    co_await services.keychain.delete_(KeychainAccount::access);
    co_await services.keychain.delete_(KeychainAccount::refresh);
    services.defaults.remove(cachedUserKey);
    services.defaults.remove(savedSignInKey);
    user_.reset();
    sessions_.clear();
    // Set directly, so one changed covers every cleared field. Any error text is left as it is for
    // handleError to replace.
    phase_ = AuthPhase::signedOut;
    Q_EMIT changed();
}

QCoro::Task<> AuthManager::handleError(APIError error)
{
    // Unauthorized clears everything local and then shows the session-ended text. Every other
    // error only sets the text and keeps the session.
    if (error.isUnauthorized()) {
        co_await clearLocalSession();
        setErrorMessage(APIError::unauthorized().description());
        co_return;
    }
    setErrorMessage(userMessage(error));
}

} // namespace orvella
