/*
 * Decodes the backend's JSON answers into records and encodes a user back. Each fromJson reads
 * every field through a JsonObjectReader over the caller's error string and checks ok() once at
 * the end; after the first failure the reader returns empty values and keeps that first
 * description. Nested records (an auth answer's user, each listed session) share the same error
 * string, so their failure becomes the caller's. Dates come out in UTC.
 */
#include "account/BackendRecords.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

namespace orvella {

std::optional<QDateTime> parseBackendDate(const QString &text)
{
    // Both patterns demand a full date, a 'T', a time and a Z or ±hh:mm offset; a fraction, when
    // present, has 1 to 9 digits. Text matching neither leaves parsed invalid, so it yields
    // nullopt.
    static const QRegularExpression withFraction(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{1,9}(Z|[+-]\\d{2}:\\d{2})$"));
    static const QRegularExpression withoutFraction(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    QDateTime parsed;
    if (withFraction.match(text).hasMatch())
        parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    else if (withoutFraction.match(text).hasMatch())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    // Converting to UTC makes the same instant written with different offsets compare equal.
    return parsed.toUTC();
}

JsonObjectReader::JsonObjectReader(const QJsonValue &value, QString *error)
    : object(value.toObject())
    , error(error)
{
    // A non-object still builds a reader over an empty object; the failure recorded here makes
    // ok() false, so every later read returns an empty value.
    if (!value.isObject())
        fail(QStringLiteral("Expected a JSON object"));
}

void JsonObjectReader::fail(const QString &description)
{
    // Only the first failure is kept, so an error string that is non-empty on entry makes ok()
    // false from the start and every read fail.
    if (error->isEmpty())
        *error = description;
}

QJsonValue JsonObjectReader::value(const char *key)
{
    const QString name = QLatin1String(key);
    if (!ok())
        return {};
    const QJsonValue v = object.value(name);
    // A JSON null is reported the same as a missing key.
    if (v.isUndefined() || v.isNull()) {
        fail(QStringLiteral("No value for key \"") + name + QStringLiteral("\""));
        return {};
    }
    return v;
}

QString JsonObjectReader::string(const char *key)
{
    const QJsonValue v = value(key);
    if (!ok())
        return {};
    if (!v.isString()) {
        fail(QStringLiteral("Type mismatch for key \"") + QLatin1String(key) + QStringLiteral("\": expected a string"));
        return {};
    }
    return v.toString();
}

bool JsonObjectReader::boolean(const char *key)
{
    const QJsonValue v = value(key);
    if (!ok())
        return false;
    if (!v.isBool()) {
        fail(QStringLiteral("Type mismatch for key \"") + QLatin1String(key) + QStringLiteral("\": expected a boolean"));
        return false;
    }
    return v.toBool();
}

qint64 JsonObjectReader::integer(const char *key)
{
    const QJsonValue v = value(key);
    if (!ok())
        return 0;
    const double number = v.toDouble();
    // Rejects non-numbers, numbers with a fractional part, and numbers whose magnitude exceeds the
    // bound; 3.0 passes as 3, 3.5 fails.
    if (!v.isDouble() || std::floor(number) != number || std::abs(number) > 9007199254740992.0) {
        fail(QStringLiteral("Type mismatch for key \"") + QLatin1String(key) + QStringLiteral("\": expected an integer"));
        return 0;
    }
    return qint64(number);
}

QDateTime JsonObjectReader::date(const char *key)
{
    const QJsonValue v = value(key);
    if (!ok())
        return {};
    if (!v.isString()) {
        fail(QStringLiteral("Type mismatch for key \"") + QLatin1String(key) + QStringLiteral("\": expected a date string"));
        return {};
    }
    const std::optional<QDateTime> parsed = parseBackendDate(v.toString());
    if (!parsed) {
        fail(QStringLiteral("Unrecognized date format"));
        return {};
    }
    return *parsed;
}

QJsonObject RemoteUser::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("email"), email}, {QStringLiteral("name"), name}};
}

std::optional<RemoteUser> RemoteUser::fromJson(const QJsonValue &json, QString &error)
{
    JsonObjectReader r(json, &error);
    // Braced initialisation evaluates the reads left to right, so a failure names the first bad
    // key of id, email, name.
    RemoteUser user{r.string("id"), r.string("email"), r.string("name")};
    if (!r.ok())
        return std::nullopt;
    return user;
}

std::optional<RemoteSession> RemoteSession::fromJson(const QJsonValue &json, QString &error)
{
    JsonObjectReader r(json, &error);
    RemoteSession s;
    s.id = r.string("id");
    s.kind = r.string("kind");
    s.deviceName = r.string("deviceName");
    s.os = r.string("os");
    s.appVersion = r.string("appVersion");
    s.ip = r.string("ip");
    s.createdAt = r.date("createdAt");
    s.lastSeenAt = r.date("lastSeenAt");
    s.current = r.boolean("current");
    if (!r.ok())
        return std::nullopt;
    return s;
}

std::optional<AuthResponse> AuthResponse::fromJson(const QJsonValue &json, QString &error)
{
    JsonObjectReader r(json, &error);
    AuthResponse a;
    a.token = r.string("token");
    a.refreshToken = r.string("refreshToken");
    // The user is only fetched here, as any type, and decoded once the token fields have checked
    // out.
    const QJsonValue user = r.value("user");
    if (!r.ok())
        return std::nullopt;
    // error is still empty at this point, so the nested reader can record the user's own failure.
    const std::optional<RemoteUser> decoded = RemoteUser::fromJson(user, error);
    if (!decoded)
        return std::nullopt;
    a.user = *decoded;
    return a;
}

std::optional<RefreshResponse> RefreshResponse::fromJson(const QJsonValue &json, QString &error)
{
    JsonObjectReader r(json, &error);
    RefreshResponse a{r.string("token"), r.string("refreshToken")};
    if (!r.ok())
        return std::nullopt;
    return a;
}

std::optional<SessionList> SessionList::fromJson(const QJsonValue &json, QString &error)
{
    JsonObjectReader r(json, &error);
    const QJsonValue list = r.value("sessions");
    if (!r.ok())
        return std::nullopt;
    if (!list.isArray()) {
        // Assigned directly; the reader succeeded, so no earlier message is lost.
        error = QStringLiteral("Type mismatch for key \"sessions\": expected an array");
        return std::nullopt;
    }
    SessionList result;
    // An empty array gives an empty list; the first bad entry abandons the whole list with that
    // entry's error.
    for (const QJsonValue &item : list.toArray()) {
        const std::optional<RemoteSession> session = RemoteSession::fromJson(item, error);
        if (!session)
            return std::nullopt;
        result.sessions.append(*session);
    }
    return result;
}

std::optional<Revoked> Revoked::fromJson(const QJsonValue &json, QString &error)
{
    JsonObjectReader r(json, &error);
    Revoked result{r.integer("revoked")};
    if (!r.ok())
        return std::nullopt;
    return result;
}

} // namespace orvella
