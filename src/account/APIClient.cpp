#include "account/APIClient.h"

#include "account/DeviceIdentity.h"
#include "account/KeychainStore.h"
#include "account/TokenRefresher.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <memory>

namespace orvella {
namespace {

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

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
    return QByteArrayLiteral("GET");
}

QUrl requestUrl(const QUrl &base, const QString &path)
{
    QUrl url = base;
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
    // Nothing is kept between runs: no disk cache, cookies only in memory.
    session.setCache(nullptr);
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
    if (status == 401)
        return APIError::unauthorized();
    if (status == 429)
        return APIError::server(QCoreApplication::translate("APIClient", "Too many attempts. Wait a minute and try again."));
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue message = document.object().value(QStringLiteral("message"));
    if (document.isObject() && message.isString())
        return APIError::server(message.toString());
    return APIError::server(QCoreApplication::translate("APIClient", "Something went wrong (%1).").arg(status));
}

QCoro::Task<APIResult<QByteArray>> APIClient::send(HttpMethod method, QString path, std::optional<QByteArray> body,
                                                   bool requiresAuth, bool isRetry)
{
    APIResult<QByteArray> result = co_await sendOnce(method, path, body, requiresAuth, isRetry);
    if (result.ok() || !result.error().isUnauthorized() || !requiresAuth || isRetry)
        co_return result;

    // The access token was refused: renew the pair once, then repeat once.
    if (!refresher)
        co_return result;
    const APIStatus refreshed = co_await refresher->refresh();
    if (refreshed)
        co_return *refreshed;
    co_return co_await sendOnce(method, path, body, requiresAuth, true);
}

QCoro::Task<APIResult<QByteArray>> APIClient::sendOnce(HttpMethod method, const QString &path,
                                                       const std::optional<QByteArray> &body, bool requiresAuth,
                                                       bool isRetry)
{
    QNetworkRequest request(requestUrl(config.baseUrl, path));
    request.setTransferTimeout(int(config.idleTimeout.count()));
    if (body)
        request.setRawHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("X-Client"), QByteArrayLiteral("desktop"));
    request.setRawHeader(QByteArrayLiteral("X-Device-Id"), identity.deviceID.toUtf8());
    request.setRawHeader(QByteArrayLiteral("X-Device-Name"), headerSafeDeviceName(identity.deviceName).toLatin1());
    request.setRawHeader(QByteArrayLiteral("X-OS-Version"),
                         headerSafeText(identity.osName + QLatin1Char(' ') + identity.osVersion).toLatin1());
    request.setRawHeader(QByteArrayLiteral("X-App-Version"), identity.appVersion.toUtf8());
    request.setRawHeader(QByteArrayLiteral("X-App-Build"), identity.appBuild.toUtf8());

    if (requiresAuth) {
        if (!isRetry && refresher)
            co_await refresher->refreshIfNeeded(); // its error is not this call's
        const std::optional<QString> token = co_await keychain.read(KeychainAccount::access);
        if (!token)
            co_return APIError::unauthorized();
        request.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8());
    }

    for (int attempt = 0;; ++attempt) {
        std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
            body ? session.sendCustomRequest(request, methodString(method), *body)
                 : session.sendCustomRequest(request, methodString(method)));
        co_await qCoro(reply.get()).waitForFinished();

        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            // No answer at all. Only a GET is safe to send again.
            if (method == HttpMethod::GET && attempt == 0) {
                co_await QCoro::sleepFor(config.resendDelay);
                continue;
            }
            trace(QStringLiteral("[API] network failure for ") + path + QStringLiteral(": ") + reply->errorString());
            co_return APIError::network();
        }

        const int code = status.toInt();
        const QByteArray answer = reply->readAll();
        if (code >= 200 && code <= 299)
            co_return answer;
        co_return errorForStatus(code, answer);
    }
}

} // namespace orvella
