/*
 * Exercises ConfigStore against real files in a temporary folder. The tests cover creating the
 * folder and loading defaults when config.json is missing, empty or unreadable. They also cover
 * setting an unreadable file aside before an update overwrites it, tracing each distinct read
 * fault once, keeping updates from two threads, losing a write into a read-only folder without
 * failing, and listing video files in natural order. Each test uses its own subfolder of home, so
 * no two stores share a file. Trace output is checked through a TraceRecorder.
 */
#include "config/ConfigCoding.h"
#include "config/ConfigStore.h"
#include "fakes/TraceRecorder.h"

#include <QtTest>

#include <thread>

using namespace orvella;

namespace {

// Creates an empty file, or truncates an existing one. A failing QVERIFY returns from this helper
// only, and the calling test goes on.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Strips the folders so that listings can be compared by file name alone.
QStringList names(const QStringList &paths)
{
    QStringList list;
    for (const QString &path : paths)
        list.append(QFileInfo(path).fileName());
    return list;
}

} // namespace

class ConfigStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // home is created once with the test object, so all tests share it and must use distinct
    // subfolders.
    void init() { QVERIFY(home.isValid()); }

    void firstStartMakesFolderButNoFile()
    {
        const QString folder = home.path() + QStringLiteral("/deep/Orvella");
        // The constructor creates the folder, nested levels included. load() writes nothing, so
        // the file appears only after the first update.
        ConfigStore store(folder);
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(store.load(), PlaylistConfig::defaultConfig());
        QVERIFY(!QFile::exists(store.fileURL()));

        store.update([](PlaylistConfig &c) { c.intervalSeconds = 42; });
        QVERIFY(QFile::exists(store.fileURL()));
        QCOMPARE(store.load().intervalSeconds, 42.0);
    }

    void emptyObjectReadsAsDefaultsAndUpdateWritesAllKeys()
    {
        ConfigStore store(home.path() + QStringLiteral("/empty"));
        // decodePlaylistConfig rejects an empty object for the missing folderPath, so load() falls
        // back to the defaults.
        writeFile(store.fileURL(), "{}");
        QCOMPARE(store.load(), PlaylistConfig::defaultConfig());

        store.update([](PlaylistConfig &c) { c.intervalSeconds = 60; });
        const QByteArray written = readAll(store.fileURL());
        QVERIFY(!written.contains('\n'));
        const QJsonObject object = QJsonDocument::fromJson(written).object();
        // The update writes the whole config, all 14 keys, not just the one that changed.
        QCOMPARE(object.size(), 14);
        QCOMPARE(object.value(QStringLiteral("intervalSeconds")).toDouble(), 60.0);
    }

    void corruptDocumentIsLeftByLoadAndKeptAsideByUpdate()
    {
        const QString folder = home.path() + QStringLiteral("/corrupt");
        ConfigStore store(folder);
        const QByteArray precious =
            "{\"folderPath\":\"/my/videos\",\"intervalSeconds\":60,\"currentIndex\":3,\"lastAdvanced\":\"2025-03-01T09:30:00Z\",\"orderPattern\":\"shuffle\"}";
        writeFile(store.fileURL(), precious);

        // load() returns the defaults but leaves the file as it was and adds no other file.
        QCOMPARE(store.load(), PlaylistConfig::defaultConfig());
        QCOMPARE(readAll(store.fileURL()), precious);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);

        TraceRecorder traces;
        store.update([](PlaylistConfig &c) { c.posterSyncEnabled = false; });

        // Before writing, update() copied the unreadable bytes to one config.json.unreadable- file
        // with some suffix, and traced that it did so.
        const QStringList kept = QDir(folder).entryList({QStringLiteral("config.json.unreadable-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readAll(folder + QLatin1Char('/') + kept.first()), precious);
        QVERIFY(traces.contains(QStringLiteral("kept unreadable config.json")));
        // The change itself was written and reads back.
        QVERIFY(!store.load().posterSyncEnabled);

        // A readable document is simply rewritten; nothing more is set aside.
        store.update([](PlaylistConfig &c) { c.currentIndex = 1; });
        QCOMPARE(QDir(folder).entryList({QStringLiteral("config.json.unreadable-*")}, QDir::Files).size(), 1);
    }

    // Every component reads the file each second: a broken document is traced
    // once per distinct fault, naming the fault, and again after it was mended.
    void unreadableDocumentIsTracedOncePerFault()
    {
        const QString folder = home.path() + QStringLiteral("/traced");
        ConfigStore store(folder);
        TraceRecorder traces;
        const QByteArray typo =
            "{\"folderPath\":\"/v\",\"intervalSeconds\":60,\"currentIndex\":3,\"lastAdvanced\":\"2025-03-01T09:30:00Z\","
            "\"orderPattern\":\"shuffle\"}";
        writeFile(store.fileURL(), typo);
        for (int tick = 0; tick < 5; ++tick)
            QCOMPARE(store.load(), PlaylistConfig::defaultConfig());
        // Five loads of the same faulty file give a single trace line, which carries the decoder's
        // message.
        QCOMPARE(traces.lines,
                 QStringList{QStringLiteral("[ConfigStore] config.json is unreadable, using the defaults: "
                                            "orderPattern: unknown value \"shuffle\"")});

        // A different fault, broken JSON, is traced again, but only once across two loads.
        writeFile(store.fileURL(), "{\"folderPath\":");
        store.load();
        store.load();
        QCOMPARE(traces.lines.size(), 2);
        QVERIFY(traces.lines.last().contains(QStringLiteral("not valid JSON")));

        // Loading a good document in between clears the remembered fault, so the first typo is
        // traced a third time, with the same text.
        writeFile(store.fileURL(), encodePlaylistConfig(PlaylistConfig::defaultConfig()));
        store.load();
        writeFile(store.fileURL(), typo);
        store.load();
        QCOMPARE(traces.lines.size(), 3);
        QCOMPARE(traces.lines.last(), traces.lines.first());
    }

    // Each thread changes a different field. Both fields ending at 200 shows that the last update
    // of each thread survived the other's writes.
    void updatesFromTwoThreadsBothLand()
    {
        ConfigStore store(home.path() + QStringLiteral("/threads"));
        constexpr int rounds = 200;
        std::thread a([&] {
            for (int i = 1; i <= rounds; ++i)
                store.update([i](PlaylistConfig &c) { c.currentIndex = i; });
        });
        std::thread b([&] {
            for (int i = 1; i <= rounds; ++i)
                store.update([i](PlaylistConfig &c) { c.intervalSeconds = i; });
        });
        a.join();
        b.join();
        const PlaylistConfig config = store.load();
        QCOMPARE(config.currentIndex, rounds);
        QCOMPARE(config.intervalSeconds, double(rounds));
    }

    void unwritableFolderLosesTheChangeQuietly()
    {
        // Root is not stopped by the missing write permission, so the write would succeed.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        const QString folder = home.path() + QStringLiteral("/readonly");
        ConfigStore store(folder);
        // The write bit is removed only for the update, then restored so that the temporary folder
        // can be removed.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        store.update([](PlaylistConfig &c) { c.intervalSeconds = 5; });
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The failed write left no file, so the change is lost and load returns the defaults.
        QCOMPARE(store.load(), PlaylistConfig::defaultConfig());
    }

    void listingOrder_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        // Only .mov, .mp4 and .m4v files are listed, in any case. Hidden files are skipped, and
        // sorting ignores case, so a comes before B.
        QTest::newRow("extensions, case and hidden")
            << QStringList{QStringLiteral("B.MP4"), QStringLiteral("a.mov"), QStringLiteral("c.txt"),
                           QStringLiteral(".hidden.mp4"), QStringLiteral("clip.m4v")}
            << QStringList{QStringLiteral("a.mov"), QStringLiteral("B.MP4"), QStringLiteral("clip.m4v")};
        // Runs of digits compare by value, so 2 comes before 10.
        QTest::newRow("numbers by value")
            << QStringList{QStringLiteral("clip10.mp4"), QStringLiteral("clip2.mp4"), QStringLiteral("clip1.mp4")}
            << QStringList{QStringLiteral("clip1.mp4"), QStringLiteral("clip2.mp4"), QStringLiteral("clip10.mp4")};
        // A name that merely equals an extension has no extension; mkv and webm files are not
        // listed.
        QTest::newRow("no extension or other video types")
            << QStringList{QStringLiteral("mp4"), QStringLiteral("x.mkv"), QStringLiteral("x.webm"), QStringLiteral("y.Mov")}
            << QStringList{QStringLiteral("y.Mov")};
    }
    void listingOrder()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        QTemporaryDir folder;
        for (const QString &name : files)
            touch(folder.filePath(name));
        // listVideos is static and returns full paths.
        const QStringList listed = ConfigStore::listVideos(folder.path());
        QCOMPARE(names(listed), expected);
        for (const QString &path : listed)
            QVERIFY(QFileInfo(path).isAbsolute());
    }

    // A missing path, an empty string and a plain file each list nothing.
    void listingOfMissingOrNonFolderIsEmpty()
    {
        QVERIFY(ConfigStore::listVideos(home.path() + QStringLiteral("/nope")).isEmpty());
        QVERIFY(ConfigStore::listVideos(QString()).isEmpty());
        const QString file = home.path() + QStringLiteral("/plain.mp4");
        touch(file);
        QVERIFY(ConfigStore::listVideos(file).isEmpty());
    }

private:
    // Overwrites the file with the given bytes, putting documents in place without going through
    // the store.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir home;
};

QTEST_GUILESS_MAIN(ConfigStoreTest)
#include "tst_config_store.moc"
