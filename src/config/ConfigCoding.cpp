/*
 * Converts the playlist configuration to and from JSON text. Decoding parses the text, then walks
 * the root object with small typed readers; a reader that rejects a value throws a failure, and
 * each enclosing readKey adds its key to the path on the way out. decodePlaylistConfig turns that
 * failure into a message such as "breakReminder.accentColorHex: expected a string" and returns no
 * value. Required keys must be present; optional ones keep the struct's defaults when absent or
 * null. Encoding builds the text through OrderedObject, so keys come out in field order, and every
 * date is written and read as UTC with whole seconds.
 */
#include "config/ConfigCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <utility>

namespace orvella {
namespace {

// Thrown inside the decoder only; it never leaves this file. `path` names the
// key (outermost first) so that a trace can point at the offending value.
struct DecodeFailure
{
    // The path starts empty and is filled as the failure passes through readKey.
    QString reason;
    QStringList path;
};

[[noreturn]] void fail(const QString &reason)
{
    // A perScreen entry that fails ends with the path perScreen, screen key, field key, e.g.
    // "perScreen.main.intervalSeconds".
    throw DecodeFailure{reason, {}};
}

// A key that is absent, or null where null may stand for absent.
bool isMissing(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    // Null counts as absent here, but only optional reads use this; a required key that holds null
    // reaches its reader and fails with that reader's type message.
    return it == object.constEnd() || it->isNull() || it->isUndefined();
}

// Reads `key` through `read`, naming the key in any failure.
template <typename Read>
auto readKey(const QJsonObject &object, const QString &key, Read read) -> decltype(read(QJsonValue()))
{
    // The failure is caught by non-const reference, so prepend changes the object in flight, and
    // the bare throw rethrows that same object.
    try {
        const auto it = object.constFind(key);
        if (it == object.constEnd())
            fail(QStringLiteral("missing"));
        return read(*it);
    } catch (DecodeFailure &failure) {
        failure.path.prepend(key);
        throw;
    }
}

QString asString(const QJsonValue &value)
{
    if (!value.isString())
        fail(QStringLiteral("expected a string"));
    return value.toString();
}

double asNumber(const QJsonValue &value)
{
    // isDouble holds for every JSON number, whole or not.
    if (!value.isDouble())
        fail(QStringLiteral("expected a number"));
    return value.toDouble();
}

bool asBool(const QJsonValue &value)
{
    if (!value.isBool())
        fail(QStringLiteral("expected true or false"));
    return value.toBool();
}

qint64 asInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        fail(QStringLiteral("expected a whole number"));
    // A value that the variant reports as LongLong is taken as is, without passing through a
    // double.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    // A number written with a fraction or exponent still counts when it is whole.
    const double number = value.toDouble();
    // Accepts 3.0 as 3 and 3e2 as 300; refuses 2.5, infinities and magnitudes above the bound.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.007199254740992e15)
        fail(QStringLiteral("expected a whole number"));
    return static_cast<qint64>(number);
}

QDateTime asDate(const QJsonValue &value)
{
    // The value must first be a string, so a number fails with "expected a string" rather than the
    // date message.
    const auto date = parseInternetDateTime(asString(value));
    if (!date)
        fail(QStringLiteral("expected a date like 2025-03-01T09:30:00Z between the years 1 and 9999"));
    return *date;
}

template <typename E>
E asEnum(const QJsonValue &value)
{
    const QString raw = asString(value);
    const auto parsed = enumFromRaw<E>(raw);
    if (!parsed)
        fail(QStringLiteral("unknown value \"") + raw.left(40) + QLatin1Char('"'));
    return *parsed;
}

QJsonObject asObject(const QJsonValue &value)
{
    if (!value.isObject())
        fail(QStringLiteral("expected an object"));
    return value.toObject();
}

// Reads an optional key through `read`, or keeps the fallback already in `field`.
template <typename T, typename Read>
void readOptional(const QJsonObject &object, const QString &key, T &field, Read read)
{
    // A present value of the wrong type still fails, with the key in the path.
    if (!isMissing(object, key))
        field = readKey(object, key, read);
}

BreakReminderConfig decodeBreakReminder(const QJsonObject &o)
{
    // Once the object is present, all nine keys are required; the defaults of c are all
    // overwritten.
    BreakReminderConfig c;
    c.miniBreakEnabled = readKey(o, QStringLiteral("miniBreakEnabled"), asBool);
    c.miniBreakDurationSeconds = readKey(o, QStringLiteral("miniBreakDurationSeconds"), asNumber);
    c.miniBreakIntervalMinutes = readKey(o, QStringLiteral("miniBreakIntervalMinutes"), asNumber);
    c.longBreakEnabled = readKey(o, QStringLiteral("longBreakEnabled"), asBool);
    c.longBreakDurationSeconds = readKey(o, QStringLiteral("longBreakDurationSeconds"), asNumber);
    c.longBreakIntervalMinutes = readKey(o, QStringLiteral("longBreakIntervalMinutes"), asNumber);
    c.showOnAllDisplays = readKey(o, QStringLiteral("showOnAllDisplays"), asBool);
    c.accentColorHex = readKey(o, QStringLiteral("accentColorHex"), asString);
    c.overlayMaterial = readKey(o, QStringLiteral("overlayMaterial"), asEnum<OverlayMaterial>);
    return c;
}

ScreenConfig decodeScreenConfig(const QJsonObject &o)
{
    ScreenConfig c;
    // A screen requires only folderPath and intervalSeconds; the other fields keep their defaults.
    c.folderPath = readKey(o, QStringLiteral("folderPath"), asString);
    c.intervalSeconds = readKey(o, QStringLiteral("intervalSeconds"), asNumber);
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
    // These four root keys are required; the remaining ones are optional.
    c.folderPath = readKey(o, QStringLiteral("folderPath"), asString);
    c.intervalSeconds = readKey(o, QStringLiteral("intervalSeconds"), asNumber);
    c.currentIndex = readKey(o, QStringLiteral("currentIndex"), asInteger);
    c.lastAdvanced = readKey(o, QStringLiteral("lastAdvanced"), asDate);
    readOptional(o, QStringLiteral("lockScreenEnabled"), c.lockScreenEnabled, asBool);
    readOptional(o, QStringLiteral("posterSyncEnabled"), c.posterSyncEnabled, asBool);
    readOptional(o, QStringLiteral("startOffsetPercent"), c.startOffsetPercent, asNumber);
    readOptional(o, QStringLiteral("rotateOnVideoEnd"), c.rotateOnVideoEnd, asBool);
    readOptional(o, QStringLiteral("renderPattern"), c.renderPattern, asEnum<VideoRenderPattern>);
    readOptional(o, QStringLiteral("orderPattern"), c.orderPattern, asEnum<PlaybackOrderPattern>);
    // An absent or null perScreen keeps the default; a present one must be an object, and each
    // value in it must be an object too.
    if (!isMissing(o, QStringLiteral("perScreen"))) {
        c.perScreen = readKey(o, QStringLiteral("perScreen"), [](const QJsonValue &value) {
            const QJsonObject entries = asObject(value);
            QMap<QString, ScreenConfig> decoded;
            for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
                // Each entry is read through readKey so that its screen key joins the failure
                // path.
                decoded.insert(it.key(), readKey(entries, it.key(), [](const QJsonValue &entry) {
                                   return decodeScreenConfig(asObject(entry));
                               }));
            }
            return decoded;
        });
    }
    // Same rule as perScreen: absent or null keeps the default settings; otherwise all of the
    // object's keys are required.
    if (!isMissing(o, QStringLiteral("breakReminder"))) {
        c.breakReminder = readKey(o, QStringLiteral("breakReminder"),
                                  [](const QJsonValue &value) { return decodeBreakReminder(asObject(value)); });
    }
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
    // A comma goes before every field but the first; the key is escaped like any JSON string. Keys
    // are not checked for duplicates, so adding one twice writes it twice.
    OrderedObject &addRaw(const QString &key, const QByteArray &json)
    {
        if (!text.isEmpty())
            text += ',';
        text += scalarText(QJsonValue(key));
        text += ':';
        text += json;
        return *this;
    }
    // addRaw inserts json unchecked, so callers must pass complete JSON text such as another
    // json() result.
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
    // Optional fields are written too, so a file that is read back gets them all.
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
    // The shape is fixed: no fractional seconds, and the offset is Z or ±hh:mm.
    static const QRegularExpression pattern(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    // The pattern checks digits only; a month of 13 or day of 32 is refused here.
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    // An offset can carry a date past either end of the four-digit years, which
    // the written form could not express and a later read would refuse.
    const QDateTime utc = date.toUTC();
    // Example: 9999-12-31T23:00:00-02:00 is 10000-01-01T01:00:00 in UTC and is refused.
    if (utc.date().year() < 1 || utc.date().year() > 9999)
        return std::nullopt;
    return utc;
}

QString formatInternetDateTime(const QDateTime &date)
{
    // Whole seconds only: the written form has no fraction.
    QDateTime utc = date.toUTC();
    // Milliseconds are cut off, not rounded: 09:30:00.750 becomes 09:30:00.
    const QTime t = utc.time();
    utc.setTime(QTime(t.hour(), t.minute(), t.second()));
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

std::optional<PlaylistConfig> decodePlaylistConfig(const QByteArray &json, QString *failure)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // failure may be null when the caller wants only the result.
    if (error.error != QJsonParseError::NoError) {
        if (failure)
            *failure = QStringLiteral("not valid JSON (") + error.errorString() + QStringLiteral(" at offset ")
                + QString::number(error.offset) + QLatin1Char(')');
        return std::nullopt;
    }
    // Valid JSON that is an array or scalar at the top is refused here.
    if (!document.isObject()) {
        if (failure)
            *failure = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    try {
        return decodeRoot(document.object());
    } catch (const DecodeFailure &decodeFailure) {
        if (failure)
            *failure = decodeFailure.path.join(QLatin1Char('.')) + QStringLiteral(": ") + decodeFailure.reason;
        return std::nullopt;
    }
}

QByteArray encodePlaylistConfig(const PlaylistConfig &c)
{
    OrderedObject perScreen;
    // Screens come out in the map's sorted key order, not in insertion order.
    for (auto it = c.perScreen.constBegin(); it != c.perScreen.constEnd(); ++it)
        perScreen.addRaw(it.key(), encodeScreenConfig(it.value()));

    // perScreen and breakReminder are always written, even when perScreen is empty ({}).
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
