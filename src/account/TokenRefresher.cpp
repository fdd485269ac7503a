/*
 * Keeps the stored access token current by posting the stored refresh token and saving both
 * returned tokens. refreshIfNeeded reads the access token's expiry claim and refreshes only when
 * expiry is near. refresh lets concurrent callers share one running request through a Flight
 * record: later callers suspend on it, and all resume with its outcome. A 401 from the refresh
 * endpoint erases both tokens.
 */
#include "account/TokenRefresher.h"

#include "account/APIClient.h"
#include "account/BackendRecords.h"
#include "account/KeychainStore.h"
#include "platform/Clock.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace orvella {

TokenRefresher::TokenRefresher(APIClient &api, KeychainStore &keychain, const Clock &clock)
    : api(api)
    , keychain(keychain)
    , clock(clock)
{
}

TokenRefresher::~TokenRefresher() = default;

QString TokenRefresher::keychainFailureText()
{
    return QCoreApplication::translate("TokenRefresher", "Could not save your sign-in to the Keychain.");
}

std::optional<QDateTime> TokenRefresher::accessTokenExpiry(const QString &token)
{
    // Empty parts are skipped, so "a..b.c" still counts as three parts; the claims are in the
    // second.
    const QStringList parts = token.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return std::nullopt;
    QByteArray payload = parts.at(1).toLatin1();
    // Converts the URL-safe alphabet to the standard one, then pads it; for example, 10 payload
    // characters get "==" to reach 12.
    payload.replace('-', '+').replace('_', '/');
    while (payload.size() % 4 != 0)
        payload.append('=');
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded);
    const QJsonValue exp = document.object().value(QStringLiteral("exp"));
    if (!document.isObject() || !exp.isDouble())
        return std::nullopt;
    // Clamped so that an absurd claim cannot overflow the conversion.
    const double seconds = std::clamp(exp.toDouble(), -1e11, 1e11);
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), Qt::UTC);
}

QCoro::Task<APIStatus> TokenRefresher::refreshIfNeeded()
{
    const std::optional<QString> token = co_await keychain.read(KeychainAccount::access);
    // No access token, or no readable expiry, is not an error here: there is simply nothing to
    // refresh.
    if (!token)
        co_return APIStatus{};
    const std::optional<QDateTime> expiry = accessTokenExpiry(*token);
    if (!expiry)
        co_return APIStatus{};
    // An expired token gives a negative span and refreshes too. For example, 11 hours left
    // refreshes; 13 hours left does not.
    if (clock.now().msecsTo(*expiry) < 43200 * 1000LL)
        co_return co_await refresh();
    co_return APIStatus{};
}

QCoro::Task<APIStatus> TokenRefresher::refresh()
{
    if (inFlight) {
        // Joins the running refresh; its outcome is ours.
        FlightAwaiter joined{inFlight};
        const APIStatus outcome = co_await joined;
        co_return outcome;
    }
    // The shared pointer keeps the record alive for joined waiters after inFlight is cleared.
    const std::shared_ptr<Flight> flight = std::make_shared<Flight>();
    inFlight = flight;
    const APIStatus outcome = co_await performRefresh();
    // Cleared before the waiters resume, so a caller arriving from now on starts a new request
    // instead of joining a finished one.
    inFlight.reset();
    // Outcome and done are set before any waiter resumes, so each waiter reads the final status.
    flight->outcome = outcome;
    flight->done = true;
    const std::vector<std::coroutine_handle<>> waiters = std::move(flight->waiters);
    for (const std::coroutine_handle<> waiter : waiters)
        waiter.resume();
    co_return outcome;
}

QCoro::Task<APIStatus> TokenRefresher::performRefresh()
{
    const std::optional<QString> refreshToken = co_await keychain.read(KeychainAccount::refresh);
    if (!refreshToken)
        co_return APIError::unauthorized();

    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("refreshToken"), *refreshToken}}).toJson(QJsonDocument::Compact);
    const QString path = QStringLiteral("/auth/refresh");
    const APIResult<QByteArray> answer = co_await api.send(HttpMethod::POST, path, body, false);
    if (!answer.ok()) {
        // Only a 401 erases the tokens; other failures keep them for a later attempt.
        if (answer.error().isUnauthorized()) {
            // The backend no longer accepts this sign-in.
            co_await keychain.delete_(KeychainAccount::access);
            co_await keychain.delete_(KeychainAccount::refresh);
        }
        co_return answer.error();
    }
    const APIResult<RefreshResponse> decoded = decodeResponse<RefreshResponse>(path, answer.value());
    if (!decoded.ok())
        co_return decoded.error();

    // The refresh token is saved first. If that save fails, the access token is not written, and
    // either failure returns a server error with the keychain text.
    const bool refreshSaved = co_await keychain.save(decoded.value().refreshToken, KeychainAccount::refresh);
    if (!refreshSaved)
        co_return APIError::server(keychainFailureText());
    const bool accessSaved = co_await keychain.save(decoded.value().token, KeychainAccount::access);
    if (!accessSaved)
        co_return APIError::server(keychainFailureText());
    co_return APIStatus{};
}

} // namespace orvella
