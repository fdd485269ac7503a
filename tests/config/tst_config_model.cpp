/*
 * Checks the playlist configuration model and its JSON coding: the defaults, the raw strings of
 * the enums, which documents decodePlaylistConfig rejects and the message it reports, how missing
 * and null keys fall back, how dates with offsets and at the year edges parse, how a display's
 * effective settings are derived, and that encoding then decoding gives back an equal config. Most
 * cases build their input with document(), which wraps the four required keys and an optional
 * extra fragment in one object.
 */
#include "config/ConfigCoding.h"
#include "config/PlaylistConfig.h"

#include <QtTest>

using namespace orvella;

namespace {

// The four keys every accepted document in these tests carries; leaving out any of them fails the
// read, as the folderPath rows below show. It is written without braces so that document() can
// append more keys after a comma.
const char *minimalKeys = "\"folderPath\":\"/v\",\"intervalSeconds\":60,\"currentIndex\":2,\"lastAdvanced\":\"2025-03-01T09:30:00Z\"";

// Builds a whole object from minimalKeys plus extra. For example, document("\"a\":1") gives
// {minimal keys,"a":1}. An empty extra adds no comma, so the result stays valid JSON.
QByteArray document(const QByteArray &extra = {})
{
    QByteArray json = QByteArray("{") + minimalKeys;
    if (!extra.isEmpty())
        json += ',' + extra;
    return json + '}';
}

// A complete breakReminder member with every field set, several of them unlike the defaults
// checked in defaults(): a 7 minute mini-break interval, long breaks on and a red accent.
const QByteArray fullBreak =
    "\"breakReminder\":{\"miniBreakEnabled\":false,\"miniBreakDurationSeconds\":20,\"miniBreakIntervalMinutes\":7,"
    "\"longBreakEnabled\":true,\"longBreakDurationSeconds\":600,\"longBreakIntervalMinutes\":45,"
    "\"showOnAllDisplays\":false,\"accentColorHex\":\"#FF0000\",\"overlayMaterial\":\"chrome\"}";

} // namespace

class ConfigModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // lastAdvanced defaults to the first second of year 1 in UTC, and formatInternetDateTime
    // writes it as 0001-01-01T00:00:00Z, so even the default date can be written back.
    void defaults()
    {
        const PlaylistConfig &d = PlaylistConfig::defaultConfig();
        QCOMPARE(d.folderPath, QDir::homePath() + QStringLiteral("/LiveWallpapers"));
        QCOMPARE(d.intervalSeconds, 300.0);
        QCOMPARE(d.lastAdvanced, QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
        QVERIFY(d.posterSyncEnabled);
        QVERIFY(!d.lockScreenEnabled);
        QCOMPARE(d.breakReminder.accentColorHex, QStringLiteral("#0A84FF"));
        QCOMPARE(d.breakReminder.miniBreakIntervalMinutes, 5.0);
        QVERIFY(!d.breakReminder.longBreakEnabled);
        QCOMPARE(formatInternetDateTime(d.lastAdvanced), QStringLiteral("0001-01-01T00:00:00Z"));
    }

    void rawValues()
    {
        // Raw values are the enumerator names. static_ has a trailing underscore only in C++ and
        // is written as "static".
        QCOMPARE(rawValue(PlaybackOrderPattern::static_), QStringLiteral("static"));
        QCOMPARE(rawValue(OverlayMaterial::ultraThin), QStringLiteral("ultraThin"));
        QCOMPARE(enumFromRaw<PlaybackOrderPattern>(QStringLiteral("fromEnd")), PlaybackOrderPattern::fromEnd);
        // enumFromRaw matches case-sensitively and gives an empty optional for an unknown string.
        QVERIFY(!enumFromRaw<PlaybackOrderPattern>(QStringLiteral("FromEnd")));
        // allCases yields exactly these three render patterns, in this order.
        QCOMPARE(allCases<VideoRenderPattern>(),
                 (QList<VideoRenderPattern>{VideoRenderPattern::fill, VideoRenderPattern::fit, VideoRenderPattern::stretch}));
    }

    // Documents that must fail the whole read, and what the failure names.
    void rejectedDocuments_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failure");
        // Only the start of the message is compared (see rejectedDocuments), so the JSON parser's
        // own detail after "(" is free to vary.
        QTest::newRow("not json") << QByteArray("{folderPath:") << "not valid JSON (";
        QTest::newRow("array root") << QByteArray("[]") << "not a JSON object";
        // An empty object is reported as missing folderPath, not as missing one of the other
        // required keys.
        QTest::newRow("empty object") << QByteArray("{}") << "folderPath: missing";
        QTest::newRow("missing folderPath")
            << QByteArray("{\"intervalSeconds\":60,\"currentIndex\":2,\"lastAdvanced\":\"2025-03-01T09:30:00Z\"}")
            << "folderPath: missing";
        // An explicit null in a required key is a type error, not a missing key. In optional keys
        // null counts as absent (see nullMeansAbsentAndUnknownKeysAreIgnored).
        QTest::newRow("null required") << QByteArray(
            "{\"folderPath\":null,\"intervalSeconds\":60,\"currentIndex\":2,\"lastAdvanced\":\"2025-03-01T09:30:00Z\"}")
                                       << "folderPath: expected a string";
        QTest::newRow("unknown order") << document("\"orderPattern\":\"shuffle\"")
                                       << "orderPattern: unknown value \"shuffle\"";
        // Enum strings must match exactly: "Dark" differs from a raw value only by case.
        QTest::newRow("unknown appearance") << document("\"appearanceMode\":\"Dark\"") << "appearanceMode: unknown";
        QTest::newRow("wrong type bool") << document("\"posterSyncEnabled\":\"yes\"")
                                         << "posterSyncEnabled: expected true or false";
        QTest::newRow("wrong type number") << document("\"startOffsetPercent\":\"10\"")
                                           << "startOffsetPercent: expected a number";
        // currentIndex must be integral, so 2.5 is rejected rather than truncated.
        QTest::newRow("fractional index") << QByteArray(
            "{\"folderPath\":\"/v\",\"intervalSeconds\":60,\"currentIndex\":2.5,\"lastAdvanced\":\"2025-03-01T09:30:00Z\"}")
                                          << "currentIndex: expected a whole number";
        QTest::newRow("bad date") << QByteArray(
            "{\"folderPath\":\"/v\",\"intervalSeconds\":60,\"currentIndex\":2,\"lastAdvanced\":\"yesterday\"}")
                                  << "lastAdvanced: expected a date";
        // Dates must have whole seconds; a fractional part makes the text unreadable as a date.
        QTest::newRow("fractional-second date") << QByteArray(
            "{\"folderPath\":\"/v\",\"intervalSeconds\":60,\"currentIndex\":2,\"lastAdvanced\":\"2025-03-01T09:30:00.5Z\"}")
                                                << "lastAdvanced: expected a date";
        // In UTC these fall outside the years 1 to 9999, which could not be written back.
        QTest::newRow("offset moves the date before year 1") << QByteArray(
            "{\"folderPath\":\"/v\",\"intervalSeconds\":60,\"currentIndex\":2,\"lastAdvanced\":\"0001-01-01T00:00:00+02:00\"}")
                                                             << "lastAdvanced: expected a date";
        // Faults in nested entries are named by their path: perScreen, the screen key, then the
        // field. 23:00 at -02:00 is 01:00 UTC on the day after 9999-12-31.
        QTest::newRow("offset moves the date past 9999") << document(
            "\"perScreen\":{\"7\":{\"folderPath\":\"/a\",\"intervalSeconds\":5,\"lastAdvanced\":\"9999-12-31T23:00:00-02:00\"}}")
                                                         << "perScreen.7.lastAdvanced: expected a date";
        // Within breakReminder, overlayMaterial is required. Every other field is present here, so
        // the only fault is that one key.
        QTest::newRow("break without overlayMaterial") << document(
            "\"breakReminder\":{\"miniBreakEnabled\":true,\"miniBreakDurationSeconds\":10,\"miniBreakIntervalMinutes\":5,"
            "\"longBreakEnabled\":false,\"longBreakDurationSeconds\":300,\"longBreakIntervalMinutes\":15,"
            "\"showOnAllDisplays\":true,\"accentColorHex\":\"#0A84FF\"}")
                                                       << "breakReminder.overlayMaterial: missing";
        QTest::newRow("perScreen entry without folder") << document("\"perScreen\":{\"1\":{\"intervalSeconds\":5}}")
                                                        << "perScreen.1.folderPath: missing";
        QTest::newRow("perScreen entry not an object") << document("\"perScreen\":{\"1\":3}")
                                                       << "perScreen.1: expected an object";
        QTest::newRow("perScreen bad render") << document(
            "\"perScreen\":{\"1\":{\"folderPath\":\"/a\",\"intervalSeconds\":5,\"renderPattern\":\"zoom\"}}")
                                              << "perScreen.1.renderPattern: unknown value \"zoom\"";
    }
    // Each row must both fail and report a message that begins with the expected text. The full
    // message is printed when it does not.
    void rejectedDocuments()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, failure);
        QString reported;
        QVERIFY(!decodePlaylistConfig(json, &reported).has_value());
        QVERIFY2(reported.startsWith(failure), qPrintable(reported));
    }

    // Dates exactly on the bounds are accepted, including an offset that lands on the first second
    // of year 1 in UTC (02:00 at +02:00 is 00:00Z).
    void datesAtTheEdgesOfTheYearRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("utc");
        QTest::newRow("first second") << "0001-01-01T00:00:00Z" << distantPast();
        QTest::newRow("offset that stays in year 1") << "0001-01-01T02:00:00+02:00" << distantPast();
        QTest::newRow("last second") << "9999-12-31T23:59:59Z"
                                     << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    }
    void datesAtTheEdgesOfTheYearRange()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, utc);
        const std::optional<QDateTime> parsed = parseInternetDateTime(text);
        QVERIFY(parsed);
        QCOMPARE(*parsed, utc);
        // Formatting the parsed value and parsing it again must give the same moment, so these
        // edge dates survive a write.
        QCOMPARE(parseInternetDateTime(formatInternetDateTime(*parsed)), parsed);
    }

    // Only the four required keys are given, so every optional field takes its fallback. The break
    // reminder equals a default-constructed BreakReminderConfig.
    void minimalDocumentTakesFallbacks()
    {
        const auto config = decodePlaylistConfig(document());
        QVERIFY(config);
        QCOMPARE(config->folderPath, QStringLiteral("/v"));
        QCOMPARE(config->currentIndex, 2);
        // Z means UTC, so 09:30:00Z reads as 09:30 UTC.
        QCOMPARE(config->lastAdvanced, QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));
        QVERIFY(config->posterSyncEnabled);
        QVERIFY(!config->lockScreenEnabled);
        QVERIFY(config->perScreen.isEmpty());
        QCOMPARE(config->breakReminder, BreakReminderConfig{});
        QCOMPARE(config->appearanceMode, AppAppearance::system);
        QCOMPARE(config->wallpaperAppearanceMode, AppAppearance::system);
    }

    // Null in an optional key behaves like leaving the key out, and an unknown key with any value
    // does not fail the read.
    void nullMeansAbsentAndUnknownKeysAreIgnored()
    {
        const auto config = decodePlaylistConfig(document(
            "\"posterSyncEnabled\":null,\"orderPattern\":null,\"breakReminder\":null,\"perScreen\":null,\"somethingNew\":[1,2]"));
        QVERIFY(config);
        QVERIFY(config->posterSyncEnabled);
        // fromStart is the fallback order pattern.
        QCOMPARE(config->orderPattern, PlaybackOrderPattern::fromStart);
        QCOMPARE(config->breakReminder, BreakReminderConfig{});
    }

    // 10:30 at +01:00 is stored as 09:30 UTC; the offset itself is not kept.
    void dateWithOffsetReadsAsUtc()
    {
        const auto config = decodePlaylistConfig(QByteArray(
            "{\"folderPath\":\"/v\",\"intervalSeconds\":60,\"currentIndex\":0,\"lastAdvanced\":\"2025-03-01T10:30:00+01:00\"}"));
        QVERIFY(config);
        QCOMPARE(config->lastAdvanced, QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));
    }

    void perScreenEntryFallbacks()
    {
        // The entry gives only folderPath and intervalSeconds, so every other field takes its
        // fallback.
        const auto config = decodePlaylistConfig(document("\"perScreen\":{\"7\":{\"folderPath\":\"/own\",\"intervalSeconds\":30}}"));
        QVERIFY(config);
        const ScreenConfig entry = config->perScreen.value(QStringLiteral("7"));
        QVERIFY(entry.customizesFolder); // older entries keep overriding the folder
        // The missing position fields fall back to index 0 and distantPast().
        QCOMPARE(entry.currentIndex, 0);
        QCOMPARE(entry.lastAdvanced, distantPast());
        // fill is the fallback render pattern.
        QCOMPARE(entry.renderPattern, VideoRenderPattern::fill);
    }

    void effectiveScreenConfig()
    {
        PlaylistConfig config = PlaylistConfig::defaultConfig();
        config.folderPath = QStringLiteral("/top");
        config.intervalSeconds = 90;
        config.currentIndex = 4;
        config.rotateOnVideoEnd = true;
        config.startOffsetPercent = 12;
        config.orderPattern = PlaybackOrderPattern::random;

        // No entry: the default playlist, position included.
        const ScreenConfig none = config.effectiveScreenConfig(QStringLiteral("1"));
        QCOMPARE(none.folderPath, QStringLiteral("/top"));
        QCOMPARE(none.currentIndex, 4);
        QCOMPARE(none.orderPattern, PlaybackOrderPattern::random);
        QVERIFY(!none.customizesFolder);

        // The last field, customizesFolder, is true, so effectiveScreenConfig returns this entry
        // unchanged, whatever the top-level values are.
        ScreenConfig own{QStringLiteral("/own"), 10, 1, distantPast(), false, 0,
                         VideoRenderPattern::fit, PlaybackOrderPattern::fromEnd, true};
        config.perScreen.insert(QStringLiteral("2"), own);
        QCOMPARE(config.effectiveScreenConfig(QStringLiteral("2")), own);

        // Not customizing: top-level folder and timing, own position and patterns.
        own.customizesFolder = false;
        own.lastAdvanced = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
        config.perScreen.insert(QStringLiteral("3"), own);
        const ScreenConfig shared = config.effectiveScreenConfig(QStringLiteral("3"));
        QCOMPARE(shared.folderPath, QStringLiteral("/top"));
        QCOMPARE(shared.intervalSeconds, 90.0);
        QVERIFY(shared.rotateOnVideoEnd);
        QCOMPARE(shared.startOffsetPercent, 12.0);
        // The position (index 1 and lastAdvanced) comes from the entry, not from the top-level
        // index 4.
        QCOMPARE(shared.currentIndex, 1);
        QCOMPARE(shared.lastAdvanced, own.lastAdvanced);
        QCOMPARE(shared.renderPattern, VideoRenderPattern::fit);
        QCOMPARE(shared.orderPattern, PlaybackOrderPattern::fromEnd);
        QVERIFY(!shared.customizesFolder);
    }

    // The values differ from the defaults and include a non-ASCII, quoted folder path, a
    // fractional interval, a negative index and a screen key that is not a number, so each must
    // survive encoding.
    void roundTrip()
    {
        PlaylistConfig config = PlaylistConfig::defaultConfig();
        config.folderPath = QStringLiteral("/Users/me/Vidéos \"quoted\"");
        config.intervalSeconds = 12.5;
        config.currentIndex = -3;
        config.lastAdvanced = QDateTime(QDate(2025, 3, 1), QTime(9, 30, 15), Qt::UTC);
        config.lockScreenEnabled = true;
        config.posterSyncEnabled = false;
        config.renderPattern = VideoRenderPattern::stretch;
        config.orderPattern = PlaybackOrderPattern::static_;
        config.perScreen.insert(QStringLiteral("unknown-42"),
                                ScreenConfig{QStringLiteral("/a"), 30, 9, config.lastAdvanced, true, 50,
                                             VideoRenderPattern::fit, PlaybackOrderPattern::random, false});
        config.breakReminder.overlayMaterial = OverlayMaterial::ultraThin;
        config.breakReminder.accentColorHex = QStringLiteral("#123ABC");
        config.appearanceMode = AppAppearance::dark;
        config.wallpaperAppearanceMode = AppAppearance::light;

        const QByteArray json = encodePlaylistConfig(config);
        // The encoding is compact: one line with no newlines.
        QVERIFY(!json.contains('\n'));
        // The encoder writes 14 top-level keys, even though many fields here keep their default
        // values.
        QCOMPARE(QJsonDocument::fromJson(json).object().size(), 14);
        const auto back = decodePlaylistConfig(json);
        QVERIFY(back);
        // Comparing the whole struct also covers the per-screen entry and the break reminder.
        QCOMPARE(*back, config);
    }

    // What the settings panes build field by field must survive a write and a read.
    void defaultConstructedValuesRoundTrip()
    {
        // A default-constructed PlaylistConfig rather than defaultConfig(). Its dates, and those
        // of a default ScreenConfig, already equal distantPast(), so the encoder can write them.
        PlaylistConfig config;
        config.perScreen.insert(QStringLiteral("12345"), ScreenConfig{});
        QCOMPARE(config.lastAdvanced, distantPast());
        QCOMPARE(config.perScreen.first().lastAdvanced, distantPast());
        const auto back = decodePlaylistConfig(encodePlaylistConfig(config));
        QVERIFY(back);
        QCOMPARE(*back, config);
    }

    void writtenDatesDropTheFraction()
    {
        PlaylistConfig config = PlaylistConfig::defaultConfig();
        // 09:30:15.900 must be written as 09:30:15Z, with the milliseconds dropped, not rounded up
        // to :16.
        config.lastAdvanced = QDateTime(QDate(2025, 3, 1), QTime(9, 30, 15, 900), Qt::UTC);
        const QByteArray json = encodePlaylistConfig(config);
        QVERIFY(json.contains("\"2025-03-01T09:30:15Z\""));
        QCOMPARE(decodePlaylistConfig(json)->lastAdvanced, QDateTime(QDate(2025, 3, 1), QTime(9, 30, 15), Qt::UTC));
    }
};

QTEST_GUILESS_MAIN(ConfigModelTest)
#include "tst_config_model.moc"
