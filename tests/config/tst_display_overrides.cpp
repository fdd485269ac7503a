/*
 * Checks each DisplayOverrides setter by what it leaves in config.json. Each row writes a document
 * with a given perScreen object, applies one change for display key through ConfigStore::update,
 * then compares the written perScreen object with the expected one. entry() builds an entry
 * matching the fixture's default playlist, so expected entries differ from it only where a row
 * says so. The rows show when a setter creates an entry, keeps it, resets its position or removes
 * it.
 */
#include "config/ConfigStore.h"
#include "config/DisplayOverrides.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvella;

namespace {

// The display changed in every row; other is a second display whose entry must be left alone.
const QString key = QStringLiteral("1001");
const QString other = QStringLiteral("2002");
// How distantPast() is written; an entry whose position was reset carries it together with index
// 0.
const QString never = QStringLiteral("0001-01-01T00:00:00Z");

// One perScreen entry as config.json holds it; the fields not given are the
// default playlist's of the fixture below.
QJsonObject entry(const QJsonObject &changes)
{
    // Every field is listed because the encoder writes each one, and QJsonObject equality needs
    // the same keys on both sides.
    QJsonObject e{{QStringLiteral("folderPath"), QStringLiteral("/videos")},
                  {QStringLiteral("intervalSeconds"), 300},
                  {QStringLiteral("currentIndex"), 3},
                  {QStringLiteral("lastAdvanced"), QStringLiteral("2025-03-01T09:00:00Z")},
                  {QStringLiteral("rotateOnVideoEnd"), false},
                  {QStringLiteral("startOffsetPercent"), 10},
                  {QStringLiteral("renderPattern"), QStringLiteral("fill")},
                  {QStringLiteral("orderPattern"), QStringLiteral("fromStart")},
                  {QStringLiteral("customizesFolder"), false}};
    // Keys in changes replace the base values.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        e.insert(it.key(), it.value());
    return e;
}

// A one-key object, for building arguments to entry() and merge().
QJsonObject kv(const char *name, const QJsonValue &value)
{
    return QJsonObject{{QLatin1String(name), value}};
}

// On duplicate keys, later parts win.
QJsonObject merge(std::initializer_list<QJsonObject> parts)
{
    QJsonObject all;
    for (const QJsonObject &part : parts) {
        for (auto it = part.begin(); it != part.end(); ++it)
            all.insert(it.key(), it.value());
    }
    return all;
}

} // namespace

// Every per-display change of the Displays pane, run against a real store in
// a temporary folder, judged by the perScreen document it leaves in config.json.
class DisplayOverridesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changeWritesPerScreen_data()
    {
        QTest::addColumn<QJsonObject>("before"); // perScreen before
        QTest::addColumn<QString>("change");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QJsonObject>("after");  // perScreen after

        const QJsonObject none;
        // Three starting entries: one with its own folder and a 60 s interval, one that customizes
        // only its order, and a look-only entry. The look-only entry does not customize, so its
        // stored /old folder is not the one it plays.
        const QJsonObject customFolder = entry(merge({kv("customizesFolder", true), kv("folderPath", QStringLiteral("/mine")),
                                                      kv("intervalSeconds", 60)}));
        const QJsonObject ownOrder = entry(merge({kv("customizesFolder", true), kv("orderPattern", QStringLiteral("fromEnd"))}));
        const QJsonObject lookOnly = entry(merge({kv("renderPattern", QStringLiteral("fit")), kv("folderPath", QStringLiteral("/old"))}));

        // A render change on a display without an entry creates one that matches the default
        // playlist, with customizesFolder left false and the index kept at 3.
        QTest::newRow("fill style makes a look-only entry")
            << none << QStringLiteral("renderPattern") << QVariant(int(VideoRenderPattern::fit))
            << QJsonObject{{key, entry(kv("renderPattern", QStringLiteral("fit")))}};
        QTest::newRow("fill style keeps a custom folder")
            << QJsonObject{{key, customFolder}} << QStringLiteral("renderPattern") << QVariant(int(VideoRenderPattern::stretch))
            << QJsonObject{{key, merge({customFolder, kv("renderPattern", QStringLiteral("stretch"))})}};
        // Setting the order also resets the position to index 0 and the never date.
        QTest::newRow("order restarts the display")
            << none << QStringLiteral("orderPattern") << QVariant(int(PlaybackOrderPattern::random))
            << QJsonObject{{key, entry(merge({kv("orderPattern", QStringLiteral("random")), kv("currentIndex", 0),
                                              kv("lastAdvanced", never)}))}};
        QTest::newRow("folder switch on starts with the default folder")
            << none << QStringLiteral("customFolder") << QVariant(true)
            << QJsonObject{{key, entry(kv("customizesFolder", true))}};
        QTest::newRow("folder switch on keeps an entry's look")
            << QJsonObject{{key, lookOnly}} << QStringLiteral("customFolder") << QVariant(true)
            << QJsonObject{{key, merge({lookOnly, kv("customizesFolder", true)})}};
        // Once the folder is shared again nothing in customFolder's entry differs, so the entry is
        // removed entirely; the other display is untouched.
        QTest::newRow("folder switch off removes an entry that no longer differs")
            << QJsonObject{{key, customFolder}, {other, lookOnly}} << QStringLiteral("customFolder") << QVariant(false)
            << QJsonObject{{other, lookOnly}};
        // Its own order keeps the entry, now with customizesFolder false and its position reset.
        QTest::newRow("folder switch off keeps the display's own order")
            << QJsonObject{{key, ownOrder}} << QStringLiteral("customFolder") << QVariant(false)
            << QJsonObject{{key, merge({ownOrder, kv("customizesFolder", false), kv("currentIndex", 0),
                                        kv("lastAdvanced", never)})}};
        QTest::newRow("folder switch off without an entry does nothing")
            << QJsonObject{{other, lookOnly}} << QStringLiteral("customFolder") << QVariant(false)
            << QJsonObject{{other, lookOnly}};
        QTest::newRow("reset removes the entry")
            << QJsonObject{{key, ownOrder}, {other, lookOnly}} << QStringLiteral("reset") << QVariant()
            << QJsonObject{{other, lookOnly}};
        // Choosing a folder, switching rotation on and setting the start offset each turn
        // customizesFolder on as well.
        QTest::newRow("chosen folder")
            << none << QStringLiteral("folderPath") << QVariant(QStringLiteral("/chosen"))
            << QJsonObject{{key, entry(merge({kv("customizesFolder", true), kv("folderPath", QStringLiteral("/chosen"))}))}};
        QTest::newRow("switch on video end")
            << QJsonObject{{key, lookOnly}} << QStringLiteral("rotateOnVideoEnd") << QVariant(true)
            << QJsonObject{{key, merge({lookOnly, kv("customizesFolder", true), kv("rotateOnVideoEnd", true)})}};
        // 7 minutes is stored as 420 seconds.
        QTest::newRow("every 7 minutes")
            << QJsonObject{{key, customFolder}} << QStringLiteral("intervalMinutes") << QVariant(7.0)
            << QJsonObject{{key, merge({customFolder, kv("intervalSeconds", 420)})}};
        QTest::newRow("start at 25 %")
            << none << QStringLiteral("startOffsetPercent") << QVariant(25.0)
            << QJsonObject{{key, entry(merge({kv("customizesFolder", true), kv("startOffsetPercent", 25)}))}};
    }

    void changeWritesPerScreen()
    {
        QFETCH(QJsonObject, before);
        QFETCH(QString, change);
        QFETCH(QVariant, value);

        QTemporaryDir dir;
        ConfigStore store(dir.path());
        {
            // The default playlist: /videos, 300 s, index 3, 10 % offset. The keys left out take
            // the decoder's fallbacks.
            const QJsonObject document{{QStringLiteral("folderPath"), QStringLiteral("/videos")},
                                       {QStringLiteral("intervalSeconds"), 300},
                                       {QStringLiteral("currentIndex"), 3},
                                       {QStringLiteral("lastAdvanced"), QStringLiteral("2025-03-01T09:00:00Z")},
                                       {QStringLiteral("startOffsetPercent"), 10},
                                       {QStringLiteral("perScreen"), before}};
            QFile file(store.fileURL());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(document).toJson());
        }

        // Maps the row's change name to the one DisplayOverrides call under test. The call runs
        // inside update, so its result is written to the file.
        store.update([&](PlaylistConfig &config) {
            if (change == QLatin1String("renderPattern"))
                DisplayOverrides::setRenderPattern(config, key, VideoRenderPattern(value.toInt()));
            else if (change == QLatin1String("orderPattern"))
                DisplayOverrides::setOrderPattern(config, key, PlaybackOrderPattern(value.toInt()));
            else if (change == QLatin1String("customFolder"))
                DisplayOverrides::setCustomFolder(config, key, value.toBool());
            else if (change == QLatin1String("reset"))
                DisplayOverrides::resetToDefault(config, key);
            else if (change == QLatin1String("folderPath"))
                DisplayOverrides::setFolderPath(config, key, value.toString());
            else if (change == QLatin1String("rotateOnVideoEnd"))
                DisplayOverrides::setRotateOnVideoEnd(config, key, value.toBool());
            else if (change == QLatin1String("intervalMinutes"))
                DisplayOverrides::setIntervalMinutes(config, key, value.toDouble());
            else if (change == QLatin1String("startOffsetPercent"))
                DisplayOverrides::setStartOffsetPercent(config, key, value.toDouble());
        });

        QFile file(store.fileURL());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject written = QJsonDocument::fromJson(file.readAll()).object();
        const QJsonObject perScreen = written.value(QStringLiteral("perScreen")).toObject();
        QFETCH(QJsonObject, after);
        // On mismatch, the actual perScreen object is printed as compact JSON.
        QVERIFY2(perScreen == after, QJsonDocument(perScreen).toJson(QJsonDocument::Compact).constData());
        // The default playlist itself is never touched.
        QCOMPARE(written.value(QStringLiteral("currentIndex")).toInt(), 3);
        QCOMPARE(written.value(QStringLiteral("folderPath")).toString(), QStringLiteral("/videos"));
    }
};

QTEST_GUILESS_MAIN(DisplayOverridesTest)
#include "tst_display_overrides.moc"
