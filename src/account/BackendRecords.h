#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace orvella {

// The backend's date rule: an internet date-time string, with fractional
// seconds or without. Nothing else (no date-only text, no numbers).
std::optional<QDateTime> parseBackendDate(const QString &text);

// Reads the fields of one JSON object; remembers the first failure as a
// decoding error description.
class JsonObjectReader
{
public:
    JsonObjectReader(const QJsonValue &value, QString *error);

    QString string(const char *key);
    bool boolean(const char *key);
    qint64 integer(const char *key);
    QDateTime date(const char *key);
    QJsonValue value(const char *key); // present, any type

    bool ok() const { return error->isEmpty(); }

private:
    void fail(const QString &description);
    QJsonObject object;
    QString *error;
};

struct RemoteUser
{
    QString id;
    QString email;
    QString name;

    QJsonObject toJson() const;
    static std::optional<RemoteUser> fromJson(const QJsonValue &json, QString &error);
    friend bool operator==(const RemoteUser &, const RemoteUser &) = default;
};

struct RemoteSession
{
    QString id;
    QString kind;
    QString deviceName;
    QString os;
    QString appVersion;
    QString ip;
    QDateTime createdAt;
    QDateTime lastSeenAt;
    bool current = false;

    static std::optional<RemoteSession> fromJson(const QJsonValue &json, QString &error);
    friend bool operator==(const RemoteSession &, const RemoteSession &) = default;
};

struct AuthResponse
{
    QString token;
    QString refreshToken;
    RemoteUser user;

    static std::optional<AuthResponse> fromJson(const QJsonValue &json, QString &error);
};

struct RefreshResponse
{
    QString token;
    QString refreshToken;

    static std::optional<RefreshResponse> fromJson(const QJsonValue &json, QString &error);
};

struct SessionList
{
    QList<RemoteSession> sessions;

    static std::optional<SessionList> fromJson(const QJsonValue &json, QString &error);
};

struct Revoked
{
    qint64 revoked = 0;

    static std::optional<Revoked> fromJson(const QJsonValue &json, QString &error);
};

} // namespace orvella
