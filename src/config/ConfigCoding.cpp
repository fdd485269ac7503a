#include "config/ConfigCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <cmath>
#include <utility>

namespace orvella {
namespace {

// Thrown inside the decoder only; it never leaves this file.
struct DecodeFailure
{
};

// A key that is absent, or null where null may stand for absent.
bool isMissing(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    return it == object.constEnd() || it->isNull() || it->isUndefined();
}

QJsonValue required(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        throw DecodeFailure{};
    return *it;
}

QString asString(const QJsonValue &value)
{
    if (!value.isString())
        throw DecodeFailure{};
    return value.toString();
}

double asNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        throw DecodeFailure{};
    return value.toDouble();
}

bool asBool(const QJsonValue &value)
{
    if (!value.isBool())
        throw DecodeFailure{};
    return value.toBool();
}

qint64 asInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        throw DecodeFailure{};
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    // A number written with a fraction or exponent still counts when it is whole.
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.007199254740992e15)
        throw DecodeFailure{};
    return static_cast<qint64>(number);
}

QDateTime asDate(const QJsonValue &value)
{
    const auto date = parseInternetDateTime(asString(value));
    if (!date)
        throw DecodeFailure{};
    return *date;
}

template <typename E>
E asEnum(const QJsonValue &value)
{
    const auto parsed = enumFromRaw<E>(asString(value));
    if (!parsed)
        throw DecodeFailure{};
    return *parsed;
}

QJsonObject asObject(const QJsonValue &value)
{
    if (!value.isObject())
        throw DecodeFailure{};
    return value.toObject();
}

// Reads an optional key through `read`, or keeps the fallback already in `field`.
template <typename T, typename Read>
void readOptional(const QJsonObject &object, const QString &key, T &field, Read read)
{
    if (!isMissing(object, key))
        field = read(object.value(key));
}

BreakReminderConfig decodeBreakReminder(const QJsonObject &o)
{
    BreakReminderConfig c;
    c.miniBreakEnabled = asBool(required(o, QStringLiteral("miniBreakEnabled")));
    c.miniBreakDurationSeconds = asNumber(required(o, QStringLiteral("miniBreakDurationSeconds")));
    c.miniBreakIntervalMinutes = asNumber(required(o, QStringLiteral("miniBreakIntervalMinutes")));
    c.longBreakEnabled = asBool(required(o, QStringLiteral("longBreakEnabled")));
    c.longBreakDurationSeconds = asNumber(required(o, QStringLiteral("longBreakDurationSeconds")));
    c.longBreakIntervalMinutes = asNumber(required(o, QStringLiteral("longBreakIntervalMinutes")));
    c.showOnAllDisplays = asBool(required(o, QStringLiteral("showOnAllDisplays")));
    c.accentColorHex = asString(required(o, QStringLiteral("accentColorHex")));
    c.overlayMaterial = asEnum<OverlayMaterial>(required(o, QStringLiteral("overlayMaterial")));
    return c;
}

ScreenConfig decodeScreenConfig(const QJsonObject &o)
{
    ScreenConfig c;
    c.folderPath = asString(required(o, QStringLiteral("folderPath")));
    c.intervalSeconds = asNumber(required(o, QStringLiteral("intervalSeconds")));
    c.lastAdvanced = distantPast();
    readOptional(o, QStringLiteral("currentIndex"), c.currentIndex, asInteger);
    readOptional(o, QStringLiteral("lastAdvanced"), c.lastAdvanced, asDate);
    readOptional(o, QStringLiteral("rotateOnVideoEnd"), c.rotateOnVideoEnd, asBool);
    readOptional(o, QStringLiteral("startOffsetPercent"), c.startOffsetPercent, asNumber);
    readOptional(o, QStringLiteral("renderPattern"), c.renderPattern, asEnum<VideoRenderPattern>);
    readOptional(o, QStringLiteral("orderPattern"), c.orderPattern, asEnum<PlaybackOrderPattern>);
    readOptional(o, QStringLiteral("customizesFolder"), c.customizesFolder, asBool);
    return c;
}

PlaylistConfig decodeRoot(const QJsonObject &o)
{
    PlaylistConfig c;
    c.folderPath = asString(required(o, QStringLiteral("folderPath")));
    c.intervalSeconds = asNumber(required(o, QStringLiteral("intervalSeconds")));
    c.currentIndex = asInteger(required(o, QStringLiteral("currentIndex")));
    c.lastAdvanced = asDate(required(o, QStringLiteral("lastAdvanced")));
    readOptional(o, QStringLiteral("lockScreenEnabled"), c.lockScreenEnabled, asBool);
    readOptional(o, QStringLiteral("posterSyncEnabled"), c.posterSyncEnabled, asBool);
    readOptional(o, QStringLiteral("startOffsetPercent"), c.startOffsetPercent, asNumber);
    readOptional(o, QStringLiteral("rotateOnVideoEnd"), c.rotateOnVideoEnd, asBool);
    readOptional(o, QStringLiteral("renderPattern"), c.renderPattern, asEnum<VideoRenderPattern>);
    readOptional(o, QStringLiteral("orderPattern"), c.orderPattern, asEnum<PlaybackOrderPattern>);
    if (!isMissing(o, QStringLiteral("perScreen"))) {
        const QJsonObject entries = asObject(o.value(QStringLiteral("perScreen")));
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
            c.perScreen.insert(it.key(), decodeScreenConfig(asObject(it.value())));
    }
    if (!isMissing(o, QStringLiteral("breakReminder")))
        c.breakReminder = decodeBreakReminder(asObject(o.value(QStringLiteral("breakReminder"))));
    readOptional(o, QStringLiteral("appearanceMode"), c.appearanceMode, asEnum<AppAppearance>);
    readOptional(o, QStringLiteral("wallpaperAppearanceMode"), c.wallpaperAppearanceMode, asEnum<AppAppearance>);
    return c;
}

// QJsonObject sorts its keys; the document is written in field order instead,
// so a person reading config.json finds it laid out like the model.
class OrderedObject
{
public:
    OrderedObject &add(const char *key, const QJsonValue &value)
    {
        return addRaw(QString::fromLatin1(key), scalarText(value));
    }
    OrderedObject &addRaw(const char *key, const QByteArray &json)
    {
        return addRaw(QString::fromLatin1(key), json);
    }
    OrderedObject &addRaw(const QString &key, const QByteArray &json)
    {
        if (!text.isEmpty())
            text += ',';
        text += scalarText(QJsonValue(key));
        text += ':';
        text += json;
        return *this;
    }
    QByteArray json() const { return '{' + text + '}'; }

private:
    static QByteArray scalarText(const QJsonValue &value)
    {
        // Let Qt do the escaping and number formatting, then drop the brackets.
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    }
    QByteArray text;
};

QJsonValue dateValue(const QDateTime &date)
{
    return formatInternetDateTime(date);
}

QByteArray encodeScreenConfig(const ScreenConfig &c)
{
    return OrderedObject()
        .add("folderPath", c.folderPath)
        .add("intervalSeconds", c.intervalSeconds)
        .add("currentIndex", c.currentIndex)
        .add("lastAdvanced", dateValue(c.lastAdvanced))
        .add("rotateOnVideoEnd", c.rotateOnVideoEnd)
        .add("startOffsetPercent", c.startOffsetPercent)
        .add("renderPattern", rawValue(c.renderPattern))
        .add("orderPattern", rawValue(c.orderPattern))
        .add("customizesFolder", c.customizesFolder)
        .json();
}

QByteArray encodeBreakReminder(const BreakReminderConfig &c)
{
    return OrderedObject()
        .add("miniBreakEnabled", c.miniBreakEnabled)
        .add("miniBreakDurationSeconds", c.miniBreakDurationSeconds)
        .add("miniBreakIntervalMinutes", c.miniBreakIntervalMinutes)
        .add("longBreakEnabled", c.longBreakEnabled)
        .add("longBreakDurationSeconds", c.longBreakDurationSeconds)
        .add("longBreakIntervalMinutes", c.longBreakIntervalMinutes)
        .add("showOnAllDisplays", c.showOnAllDisplays)
        .add("accentColorHex", c.accentColorHex)
        .add("overlayMaterial", rawValue(c.overlayMaterial))
        .json();
}

} // namespace

std::optional<QDateTime> parseInternetDateTime(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

QString formatInternetDateTime(const QDateTime &date)
{
    // Whole seconds only: the written form has no fraction.
    QDateTime utc = date.toUTC();
    const QTime t = utc.time();
    utc.setTime(QTime(t.hour(), t.minute(), t.second()));
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

std::optional<PlaylistConfig> decodePlaylistConfig(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        return decodeRoot(document.object());
    } catch (const DecodeFailure &) {
        return std::nullopt;
    }
}

QByteArray encodePlaylistConfig(const PlaylistConfig &c)
{
    OrderedObject perScreen;
    for (auto it = c.perScreen.constBegin(); it != c.perScreen.constEnd(); ++it)
        perScreen.addRaw(it.key(), encodeScreenConfig(it.value()));

    return OrderedObject()
        .add("folderPath", c.folderPath)
        .add("intervalSeconds", c.intervalSeconds)
        .add("currentIndex", c.currentIndex)
        .add("lastAdvanced", dateValue(c.lastAdvanced))
        .add("lockScreenEnabled", c.lockScreenEnabled)
        .add("posterSyncEnabled", c.posterSyncEnabled)
        .add("startOffsetPercent", c.startOffsetPercent)
        .add("rotateOnVideoEnd", c.rotateOnVideoEnd)
        .add("renderPattern", rawValue(c.renderPattern))
        .add("orderPattern", rawValue(c.orderPattern))
        .addRaw("perScreen", perScreen.json())
        .addRaw("breakReminder", encodeBreakReminder(c.breakReminder))
        .add("appearanceMode", rawValue(c.appearanceMode))
        .add("wallpaperAppearanceMode", rawValue(c.wallpaperAppearanceMode))
        .json();
}

} // namespace orvella
