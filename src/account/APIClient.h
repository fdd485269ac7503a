#pragma once

#include "account/APIError.h"
#include "platform/Trace.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace orvella {

class DeviceIdentity;
class KeychainStore;
class TokenRefresher;

enum class HttpMethod { GET, POST, DELETE_ };

// The values every request identifies the client with.
struct ClientIdentity
{
    QString deviceID;
    QString deviceName;
    QString osName;
    QString osVersion;
    QString appVersion;
    QString appBuild;

    // From the device's identity and AppInfo.
    static ClientIdentity of(const DeviceIdentity &device);
};

// The one HTTP client of the backend: the request frame, the client headers,
// the bearer token, one resend of a GET, and the refresh-and-repeat on 401.
class APIClient : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QUrl baseUrl;
        // How long a request may go without any progress before it fails.
        std::chrono::milliseconds idleTimeout{15000};
        // The pause before a GET is sent a second time.
        std::chrono::milliseconds resendDelay{1000};
        // The most of an answer's body that is read; a longer answer is
        // dropped and counts as an unexpected response.
        qint64 maxResponseBytes = 4 * 1024 * 1024;
    };

    APIClient(Options options, ClientIdentity identity, KeychainStore &keychain, QObject *parent = nullptr);
    ~APIClient() override;

    // The refresher of the authenticated path. The two need each other, so
    // whoever builds them sets it once both exist; without one, a refused
    // token is not renewed.
    void setTokenRefresher(TokenRefresher *refresher);

    // The body of a 2xx answer, or the APIError. `path` begins with "/".
    QCoro::Task<APIResult<QByteArray>> send(HttpMethod method, QString path, std::optional<QByteArray> body = {},
                                            bool requiresAuth = false, bool isRetry = false);

    // A curly apostrophe becomes a straight one, everything outside ASCII 32..127 goes, then trimmed.
    static QString headerSafeText(const QString &text);
    // headerSafeText of the device name, never empty.
    static QString headerSafeDeviceName(const QString &name);
    // The error of a non-2xx answer (redirects included: they are not followed).
    static APIError errorForStatus(int status, const QByteArray &body);
    // The longest backend message shown to the user, in characters.
    static constexpr qsizetype maxMessageLength = 300;

    const Options &options() const { return config; }

private:
    struct Attempt
    {
        APIResult<QByteArray> result;
        // The server itself answered 401 (not: no token to send).
        bool refused = false;
    };
    QCoro::Task<Attempt> sendOnce(HttpMethod method, const QString &path, const std::optional<QByteArray> &body,
                                  bool requiresAuth, bool isRetry);

    Options config;
    ClientIdentity identity;
    KeychainStore &keychain;
    TokenRefresher *refresher = nullptr;
};

QString unexpectedResponseText();

// The callers' common decoding pattern: decode the body into T, or trace the
// decoding error and fail with "Unexpected response from the server.".
template<typename T>
APIResult<T> decodeResponse(const QString &path, const QByteArray &body)
{
    QString error;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    std::optional<T> value;
    if (parseError.error != QJsonParseError::NoError)
        error = parseError.errorString();
    else
        value = T::fromJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()), error);
    if (!value) {
        trace(QStringLiteral("[API] decode failure for ") + path + QStringLiteral(": ") + error);
        return APIError::server(unexpectedResponseText());
    }
    return *value;
}

} // namespace orvella
