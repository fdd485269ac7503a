/*
 * Sends every backend request. sendOnce builds one HTTP exchange from the configured base URL and
 * the client identity headers, adds the access token from the keychain for authenticated calls,
 * and maps the exchange's outcome to a body or an APIError. send wraps it so that a 401 from the
 * server leads to one token refresh through the TokenRefresher and one repeat marked as a retry.
 * Every exchange and resend pause is a child of the client and is deleted later through
 * ChildOfClient. Non-2xx bodies become user-facing errors in errorForStatus, and shownMessage cuts
 * long server messages.
 */
#include "account/APIClient.h"

#include "account/DeviceIdentity.h"
#include "account/HttpExchange.h"
#include "account/KeychainStore.h"
#include "account/TokenRefresher.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>
#include <QPointer>
#include <QTimer>

namespace orvella {
namespace {

// Whatever a call waits on is a child of the client: when the client goes,
// so does the wait, and the call never resumes into objects that are gone.
// An exchange may announce its end from inside its own event handling, where
// the waiting coroutine resumes, so it is deleted later, not there.
template<typename T>
struct ChildOfClient
{
    // A guarded pointer: if the client's destruction already deleted the child, it reads null and
    // the destructor does nothing.
    QPointer<T> object;
    ~ChildOfClient()
    {
        if (object)
            object->deleteLater();
    }
};

// A backend text too long to show is cut, and says so.
QString shownMessage(const QString &message)
{
    // Length is counted in UTF-16 units, so a 300-unit message comes back unchanged and a 301-unit
    // one is cut.
    if (message.size() <= APIClient::maxMessageLength)
        return message;
    qsizetype cut = APIClient::maxMessageLength;
    // If the last kept unit is the first half of a surrogate pair, it goes too, so no lone half
    // stands before the ellipsis. With a high surrogate at index 299, the cut drops to 299 units.
    if (message.at(cut - 1).isHighSurrogate())
        --cut;
    // Whitespace left at the end by the cut is trimmed before the ellipsis is added.
    return message.left(cut).trimmed() + QChar(0x2026);
}

QByteArray methodString(HttpMethod method)
{
    switch (method) {
    case HttpMethod::GET:
        return QByteArrayLiteral("GET");
    case HttpMethod::POST:
        return QByteArrayLiteral("POST");
    case HttpMethod::DELETE_:
        return QByteArrayLiteral("DELETE");
    }
    // Reached only for a value outside the three enumerators, such as one cast from an integer.
    return QByteArrayLiteral("GET");
}

// Joins the base URL's path and the request path with exactly one slash and keeps the base's
// scheme, host and port. A base path of "/api/" with "/auth/me" gives "/api/auth/me", and an empty
// base path with "me" gives "/me".
QUrl requestUrl(const QUrl &base, const QString &path)
{
    QUrl url = base;
    // The path is taken fully encoded and set back in tolerant mode, so percent-escapes already in
    // the base path are not encoded a second time.
    QString joined = base.path(QUrl::FullyEncoded);
    while (joined.endsWith(QLatin1Char('/')))
        joined.chop(1);
    joined += path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    url.setPath(joined, QUrl::TolerantMode);
    return url;
}

} // namespace

ClientIdentity ClientIdentity::of(const DeviceIdentity &device)
{
    // The device fields come from DeviceIdentity and the version and build from AppInfo, in
    // ClientIdentity's field order.
    return {device.deviceID(), device.deviceName(), device.osName(), device.osVersion(),
            AppInfo::version(), AppInfo::build()};
}

QString unexpectedResponseText()
{
    return QCoreApplication::translate("APIClient", "Unexpected response from the server.");
}

APIClient::APIClient(Options options, ClientIdentity identity, KeychainStore &keychain, QObject *parent)
    : QObject(parent)
    , config(std::move(options))
    , identity(std::move(identity))
    , keychain(keychain)
{
}

APIClient::~APIClient() = default;

void APIClient::setTokenRefresher(TokenRefresher *r)
{
    refresher = r;
}

QString APIClient::headerSafeText(const QString &text)
{
    QString straight = text;
    straight.replace(QChar(0x2019), QLatin1Char('\''));
    QString ascii;
    // Works on code points through toUcs4, so a character outside the basic plane is dropped whole
    // rather than as two halves. For example, "Ana’s PC ✓" gives "Ana's PC".
    for (const char32_t scalar : straight.toUcs4()) {
        if (scalar >= 32 && scalar <= 127)
            ascii.append(QChar(scalar));
    }
    return ascii.trimmed();
}

QString APIClient::headerSafeDeviceName(const QString &name)
{
    const QString ascii = headerSafeText(name);
    // A name with nothing left still says what kind of machine this is.
    return ascii.isEmpty() ? QStringLiteral("Linux") : ascii;
}

APIError APIClient::errorForStatus(int status, const QByteArray &body)
{
    // 401 and 429 are decided by status alone, before the body is read. Any other status uses the
    // body's string "message" field when the body is a JSON object, otherwise a generic text with
    // the status: 503 with an HTML body gives "Something went wrong (503).".
    if (status == 401)
        return APIError::unauthorized();
    if (status == 429)
        return APIError::server(QCoreApplication::translate("APIClient", "Too many attempts. Wait a minute and try again."));
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // object() gives an empty object for an array or unparsable body, so the message is then
    // undefined and the generic text is used.
    const QJsonValue message = document.object().value(QStringLiteral("message"));
    if (document.isObject() && message.isString())
        return APIError::server(shownMessage(message.toString()));
    return APIError::server(QCoreApplication::translate("APIClient", "Something went wrong (%1).").arg(status));
}

QCoro::Task<APIResult<QByteArray>> APIClient::send(HttpMethod method, QString path, std::optional<QByteArray> body,
                                                   bool requiresAuth, bool isRetry)
{
    // The caller's isRetry is passed through, so a call already marked as a retry gets neither the
    // refresh before sending in sendOnce nor a refresh here.
    const Attempt first = co_await sendOnce(method, path, body, requiresAuth, isRetry);
    // Only a 401 from the server starts a refresh; no token at all is simply unauthorized.
    if (!first.refused || !requiresAuth || isRetry)
        co_return first.result;

    // The access token was refused: renew the pair once, then repeat once.
    if (!refresher)
        co_return first.result;
    // A refresh error is returned in place of the original 401, so the caller sees why the renewal
    // failed.
    const APIStatus refreshed = co_await refresher->refresh();
    if (refreshed)
        co_return *refreshed;
    // The repeat runs with isRetry set, so sendOnce skips refreshIfNeeded and a second 401 ends
    // here without another refresh.
    const Attempt repeat = co_await sendOnce(method, path, body, requiresAuth, true);
    co_return repeat.result;
}

QCoro::Task<APIClient::Attempt> APIClient::sendOnce(HttpMethod method, const QString &path,
                                                    const std::optional<QByteArray> &body, bool requiresAuth,
                                                    bool isRetry)
{
    // The request is built once and reused unchanged by every pass of the loop below.
    HttpExchange::Request request;
    request.method = methodString(method);
    request.url = requestUrl(config.baseUrl, path);
    request.body = body;
    request.idleTimeout = config.idleTimeout;
    request.maxBodyBytes = config.maxResponseBytes;
    if (body)
        request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    request.headers.append({QByteArrayLiteral("X-Client"), QByteArrayLiteral("desktop")});
    request.headers.append({QByteArrayLiteral("X-Device-Id"), identity.deviceID.toUtf8()});
    // Device name and OS text are reduced to printable ASCII before toLatin1; the IDs and versions
    // go as UTF-8 as they are.
    request.headers.append({QByteArrayLiteral("X-Device-Name"), headerSafeDeviceName(identity.deviceName).toLatin1()});
    request.headers.append({QByteArrayLiteral("X-OS-Version"),
                            headerSafeText(identity.osName + QLatin1Char(' ') + identity.osVersion).toLatin1()});
    request.headers.append({QByteArrayLiteral("X-App-Version"), identity.appVersion.toUtf8()});
    request.headers.append({QByteArrayLiteral("X-App-Build"), identity.appBuild.toUtf8()});

    if (requiresAuth) {
        // Skipped on a retry, as send has just refreshed. Its status is discarded, and the token
        // read below decides.
        if (!isRetry && refresher)
            co_await refresher->refreshIfNeeded(); // its error is not this call's
        const std::optional<QString> token = co_await keychain.read(KeychainAccount::access);
        // No stored token ends the call as unauthorized with refused false, so send does not try a
        // refresh for it.
        if (!token)
            co_return Attempt{APIError::unauthorized(), false};
        request.headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8()});
    }

    // Each attempt is one request on a fresh connection, sent once: a GET may
    // make a second attempt after no answer, a POST or DELETE never does.
    for (int attempt = 0;; ++attempt) {
        // ChildOfClient's destructor runs when the iteration ends, by continue or co_return, so
        // each exchange is scheduled for deletion only after its outcome and body have been read.
        const ChildOfClient<HttpExchange> owned{new HttpExchange(request, this)};
        HttpExchange &exchange = *owned.object;
        exchange.start();
        // An exchange that finished inside start() has already emitted finished, and waiting for
        // the signal then would never resume.
        if (!exchange.isFinished())
            co_await qCoro(&exchange, &HttpExchange::finished);

        switch (exchange.outcome()) {
        case HttpExchange::Outcome::pending:
        // A pending outcome after the wait is handled the same as no answer.
        case HttpExchange::Outcome::noAnswer:
            // Only the first GET attempt is resent: attempt 0 waits resendDelay and continues as
            // attempt 1, and a second failure returns a network error.
            if (method == HttpMethod::GET && attempt == 0) {
                const ChildOfClient<QTimer> pause{new QTimer(this)};
                pause.object->setSingleShot(true);
                pause.object->start(config.resendDelay);
                co_await qCoro(pause.object.data()).waitForTimeout();
                continue;
            }
            trace(QStringLiteral("[API] network failure for ") + path + QStringLiteral(": ") + exchange.errorString());
            co_return Attempt{APIError::network(), false};
        case HttpExchange::Outcome::notHttp:
            trace(QStringLiteral("[API] network failure for ") + path + QStringLiteral(": ") + exchange.errorString());
            co_return Attempt{APIError::network(), false};
        // A body over maxResponseBytes is shown to the user as an unexpected response, not as a
        // network failure, and the trace names the limit.
        case HttpExchange::Outcome::tooLarge:
            trace(QStringLiteral("[API] answer too large for ") + path + QStringLiteral(": more than ")
                  + QString::number(config.maxResponseBytes) + QStringLiteral(" bytes"));
            co_return Attempt{APIError::server(unexpectedResponseText()), false};
        case HttpExchange::Outcome::answered:
            break;
        }

        const int code = exchange.status();
        // Any 2xx returns the body as it is. Every other answered status goes through
        // errorForStatus, and only a 401 sets refused so that send may refresh.
        if (code >= 200 && code <= 299)
            co_return Attempt{exchange.body(), false};
        co_return Attempt{errorForStatus(code, exchange.body()), code == 401};
    }
}

} // namespace orvella
