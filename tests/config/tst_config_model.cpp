#include "config/ConfigCoding.h"
#include "config/PlaylistConfig.h"

#include <QtTest>

using namespace orvella;

namespace {

const char *minimalKeys = "\"folderPath\":\"/v\",\"intervalSeconds\":60,\"currentIndex\":2,\"lastAdvanced\":\"2025-03-01T09:30:00Z\"";

QByteArray document(const QByteArray &extra = {})
{
    QByteArray json = QByteArray("{") + minimalKeys;
    if (!extra.isEmpty())
        json += ',' + extra;
    return json + '}';
}

const QByteArray fullBreak =
    "\"breakReminder\":{\"miniBreakEnabled\":false,\"miniBreakDurationSeconds\":20,\"miniBreakIntervalMinutes\":7,"
    "\"longBreakEnabled\":true,\"longBreakDurationSeconds\":600,\"longBreakIntervalMinutes\":45,"
    "\"showOnAllDisplays\":false,\"accentColorHex\":\"#FF0000\",\"overlayMaterial\":\"chrome\"}";

} // namespace

class ConfigModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QCOMPARE(rawValue(PlaybackOrderPattern::static_), QStringLiteral("static"));
        QCOMPARE(rawValue(OverlayMaterial::ultraThin), QStringLiteral("ultraThin"));
        QCOMPARE(enumFromRaw<PlaybackOrderPattern>(QStringLiteral("fromEnd")), PlaybackOrderPattern::fromEnd);
        QVERIFY(!enumFromRaw<PlaybackOrderPattern>(QStringLiteral("FromEnd")));
        QCOMPARE(allCases<VideoRenderPattern>(),
                 (QList<VideoRenderPattern>{VideoRenderPattern::fill, VideoRenderPattern::fit, VideoRenderPattern::stretch}));
    }

    // Documents that must fail the whole read.
    void rejectedDocuments_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not json") << QByteArray("{folderPath:");
        QTest::newRow("array root") << QByteArray("[]");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("missing folderPath")
            << QByteArray("{\"intervalSeconds\":60,\"currentIndex\":2,\"lastAdvanced\":\"2025-03-01T09:30:00Z\"}");
        QTest::newRow("null required") << QByteArray(
            "{\"folderPath\":null,\"intervalSeconds\":60,\"currentIndex\":2,\"lastAdvanced\":\"2025-03-01T09:30:00Z\"}");
        QTest::newRow("unknown order") << document("\"orderPattern\":\"shuffle\"");
        QTest::newRow("unknown appearance") << document("\"appearanceMode\":\"Dark\"");
        QTest::newRow("wrong type bool") << document("\"posterSyncEnabled\":\"yes\"");
        QTest::newRow("wrong type number") << document("\"startOffsetPercent\":\"10\"");
        QTest::newRow("fractional index") << QByteArray(
            "{\"folderPath\":\"/v\",\"intervalSeconds\":60,\"currentIndex\":2.5,\"lastAdvanced\":\"2025-03-01T09:30:00Z\"}");
        QTest::newRow("bad date") << QByteArray(
            "{\"folderPath\":\"/v\",\"intervalSeconds\":60,\"currentIndex\":2,\"lastAdvanced\":\"yesterday\"}");
        QTest::newRow("fractional-second date") << QByteArray(
            "{\"folderPath\":\"/v\",\"intervalSeconds\":60,\"currentIndex\":2,\"lastAdvanced\":\"2025-03-01T09:30:00.5Z\"}");
        QTest::newRow("break without overlayMaterial") << document(
            "\"breakReminder\":{\"miniBreakEnabled\":true,\"miniBreakDurationSeconds\":10,\"miniBreakIntervalMinutes\":5,"
            "\"longBreakEnabled\":false,\"longBreakDurationSeconds\":300,\"longBreakIntervalMinutes\":15,"
            "\"showOnAllDisplays\":true,\"accentColorHex\":\"#0A84FF\"}");
        QTest::newRow("perScreen entry without folder") << document("\"perScreen\":{\"1\":{\"intervalSeconds\":5}}");
        QTest::newRow("perScreen entry not an object") << document("\"perScreen\":{\"1\":3}");
        QTest::newRow("perScreen bad render") << document(
            "\"perScreen\":{\"1\":{\"folderPath\":\"/a\",\"intervalSeconds\":5,\"renderPattern\":\"zoom\"}}");
    }
    void rejectedDocuments()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!decodePlaylistConfig(json).has_value());
    }

    void minimalDocumentTakesFallbacks()
    {
        const auto config = decodePlaylistConfig(document());
        QVERIFY(config);
        QCOMPARE(config->folderPath, QStringLiteral("/v"));
        QCOMPARE(config->currentIndex, 2);
        QCOMPARE(config->lastAdvanced, QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));
        QVERIFY(config->posterSyncEnabled);
        QVERIFY(!config->lockScreenEnabled);
        QVERIFY(config->perScreen.isEmpty());
        QCOMPARE(config->breakReminder, BreakReminderConfig{});
        QCOMPARE(config->appearanceMode, AppAppearance::system);
        QCOMPARE(config->wallpaperAppearanceMode, AppAppearance::system);
    }

    void nullMeansAbsentAndUnknownKeysAreIgnored()
    {
        const auto config = decodePlaylistConfig(document(
            "\"posterSyncEnabled\":null,\"orderPattern\":null,\"breakReminder\":null,\"perScreen\":null,\"somethingNew\":[1,2]"));
        QVERIFY(config);
        QVERIFY(config->posterSyncEnabled);
        QCOMPARE(config->orderPattern, PlaybackOrderPattern::fromStart);
        QCOMPARE(config->breakReminder, BreakReminderConfig{});
    }

    void dateWithOffsetReadsAsUtc()
    {
        const auto config = decodePlaylistConfig(QByteArray(
            "{\"folderPath\":\"/v\",\"intervalSeconds\":60,\"currentIndex\":0,\"lastAdvanced\":\"2025-03-01T10:30:00+01:00\"}"));
        QVERIFY(config);
        QCOMPARE(config->lastAdvanced, QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));
    }

    void perScreenEntryFallbacks()
    {
        const auto config = decodePlaylistConfig(document("\"perScreen\":{\"7\":{\"folderPath\":\"/own\",\"intervalSeconds\":30}}"));
        QVERIFY(config);
        const ScreenConfig entry = config->perScreen.value(QStringLiteral("7"));
        QVERIFY(entry.customizesFolder); // older entries keep overriding the folder
        QCOMPARE(entry.currentIndex, 0);
        QCOMPARE(entry.lastAdvanced, distantPast());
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
        QCOMPARE(shared.currentIndex, 1);
        QCOMPARE(shared.lastAdvanced, own.lastAdvanced);
        QCOMPARE(shared.renderPattern, VideoRenderPattern::fit);
        QCOMPARE(shared.orderPattern, PlaybackOrderPattern::fromEnd);
        QVERIFY(!shared.customizesFolder);
    }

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
        QVERIFY(!json.contains('\n'));
        QCOMPARE(QJsonDocument::fromJson(json).object().size(), 14);
        const auto back = decodePlaylistConfig(json);
        QVERIFY(back);
        QCOMPARE(*back, config);
    }

    void writtenDatesDropTheFraction()
    {
        PlaylistConfig config = PlaylistConfig::defaultConfig();
        config.lastAdvanced = QDateTime(QDate(2025, 3, 1), QTime(9, 30, 15, 900), Qt::UTC);
        const QByteArray json = encodePlaylistConfig(config);
        QVERIFY(json.contains("\"2025-03-01T09:30:15Z\""));
        QCOMPARE(decodePlaylistConfig(json)->lastAdvanced, QDateTime(QDate(2025, 3, 1), QTime(9, 30, 15), Qt::UTC));
    }
};

QTEST_GUILESS_MAIN(ConfigModelTest)
#include "tst_config_model.moc"
