/*
 * Checks the settings state object over fakes for paths, clock, displays, file dialogs, workspace,
 * lock screen system and process runner: its published properties and their change groups, saving
 * to the config store, the current index, copying picked videos into the folder, the library list
 * with its stills and running times, the sync statuses, display rows and the refresh timer. Each
 * test builds a Rig, which writes the configuration first and builds the state only on the first
 * call to state(), so settings and folder contents can be prepared before it reads them. Copies
 * and thumbnail jobs run in the background, so tests wait through waitForCopies and waitForWork
 * before checking, and the Rig waits again when destroyed.
 */
#include "config/AppState.h"
#include "config/ConfigStore.h"
#include "config/VideoCopier.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakeFileDialogs.h"
#include "fakes/FakeLockScreenSystem.h"
#include "fakes/FakePaths.h"
#include "fakes/FakeProcessRunner.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/VideoFixtures.h"
#include "playback/ThumbnailCache.h"
#include "playback/WallpaperAppearanceTrigger.h"
#include "rotation/RotationTrigger.h"
#include "sync/LockScreenSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace orvella;

namespace {

// Generous: decoding on a busy 2-core machine.
constexpr int generationBoundMs = 60000;

// The state on fakes, over a temporary home whose default folder is
// ~/LiveWallpapers. The configuration is written before the state is built.
struct Rig
{
    // The fake paths hold the home and application data directories that the store, cache and
    // folder are placed under.
    FakePaths paths;
    FakeClock clock;
    FakeDisplays displays;
    FakeFileDialogs dialogs;
    FakeWorkspace workspace;
    FakeLockScreenSystem lockScreenSystem;
    FakeProcessRunner runner;
    // Uses the fake paths' application data directory.
    ConfigStore config{paths.appDataDir()};
    ThumbnailCache thumbnails{paths};
    // Takes the config, paths and clock by reference, so it is declared after them; members are
    // built in declaration order.
    LockScreenSync lockScreen{lockScreenSystem, runner, config, paths, clock};
    RotationTrigger rotationTrigger;
    WallpaperAppearanceTrigger appearanceTrigger;
    // The shared video folder under the fake home; tests put their files here.
    QString folder = paths.homeDir() + QStringLiteral("/LiveWallpapers");
    // Null until state() first runs; a test can reset it to build a new state over the same store
    // and thumbnail cache.
    std::unique_ptr<AppState> owned;

    explicit Rig(const std::function<void(PlaylistConfig &)> &configure = {})
    {
        // The folder exists before the configuration points at it.
        QDir().mkpath(folder);
        // folderPath is set first, so a configure callback in the same update can override it.
        config.update([&](PlaylistConfig &c) {
            c.folderPath = folder;
            if (configure)
                configure(c);
        });
    }
    ~Rig()
    {
        // Background copies may still run when a test ends; waiting for them, then for thumbnail
        // jobs, before the members are destroyed means none is left running against the state or
        // the cache.
        if (owned)
            owned->waitForCopies();
        thumbnails.waitForWork();
    }

    AppState &state()
    {
        // Built on first use from all the services; later calls return the same object.
        if (!owned)
            owned = std::make_unique<AppState>(AppState::Services{config, displays, dialogs, workspace, thumbnails,
                                                                  lockScreen, rotationTrigger, appearanceTrigger, clock});
        return *owned;
    }

    QString file(const QString &name) const { return folder + QLatin1Char('/') + name; }
    // Creates each named file in the folder with the given bytes, empty by default.
    void touch(const QStringList &names, const QByteArray &content = {}) const
    {
        for (const QString &name : names) {
            QFile f(file(name));
            f.open(QIODevice::WriteOnly);
            f.write(content);
        }
    }
    // Replaces every file in the folder with count empty files named v0.mp4, v1.mp4 and so on.
    void videos(int count) const
    {
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            QFile::remove(file(name));
        for (int i = 0; i < count; ++i)
            touch({QStringLiteral("v%1.mp4").arg(i)});
    }
};

// A 32 x 18 single-colour image used as a still; two calls with the same colour give equal pixels
// but two distinct images.
QImage solid(const QColor &colour)
{
    QImage image(32, 18, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

} // namespace

class TestAppState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The properties declared by the class itself must match this list exactly and in order, and
    // each must have a notify signal.
    void theFieldsArePublishedInOrder()
    {
        Rig rig;
        const QMetaObject *meta = rig.state().metaObject();
        QStringList names;
        // propertyOffset skips the properties inherited from QObject.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            names.append(QString::fromLatin1(meta->property(i).name()));
        const QStringList expected = QStringLiteral(
            "folderPath intervalMinutes videoCount lockScreenEnabled lockScreenStatus posterSyncEnabled "
            "posterSyncStatus startOffsetPercent rotateOnVideoEnd renderPattern orderPattern videoFileNames "
            "currentVideoIndex displayRows miniBreakEnabled miniBreakDurationSeconds miniBreakIntervalMinutes "
            "longBreakEnabled longBreakDurationSeconds longBreakIntervalMinutes showOnAllDisplays accentColorHex "
            "overlayMaterial libraryItems appearanceMode wallpaperAppearanceMode").split(QLatin1Char(' '));
        QCOMPARE(names, expected);
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            QVERIFY2(meta->property(i).hasNotifySignal(), meta->property(i).name());
    }

    // Each change notifies its group once; the same value again notifies nothing.
    void aChangeNotifiesItsGroupOnce_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("group");
        // Each row names a property, a new value for it and the one group signal it belongs to.
        QTest::newRow("folder") << QByteArray("folderPath") << QVariant(QStringLiteral("/elsewhere")) << QByteArray("playlistChanged");
        QTest::newRow("interval") << QByteArray("intervalMinutes") << QVariant(2.5) << QByteArray("playlistChanged");
        QTest::newRow("render") << QByteArray("renderPattern") << QVariant::fromValue(VideoRenderPattern::fit) << QByteArray("playlistChanged");
        QTest::newRow("order") << QByteArray("orderPattern") << QVariant::fromValue(PlaybackOrderPattern::random) << QByteArray("playlistChanged");
        QTest::newRow("index") << QByteArray("currentVideoIndex") << QVariant(1) << QByteArray("playlistChanged");
        QTest::newRow("lock switch") << QByteArray("lockScreenEnabled") << QVariant(true) << QByteArray("wallpaperSyncChanged");
        QTest::newRow("poster status") << QByteArray("posterSyncStatus") << QVariant(QStringLiteral("Nothing to restore")) << QByteArray("wallpaperSyncChanged");
        QTest::newRow("mini break") << QByteArray("miniBreakDurationSeconds") << QVariant(20.0) << QByteArray("breakReminderChanged");
        QTest::newRow("accent") << QByteArray("accentColorHex") << QVariant(QStringLiteral("#FF0000")) << QByteArray("breakReminderChanged");
        QTest::newRow("material") << QByteArray("overlayMaterial") << QVariant::fromValue(OverlayMaterial::chrome) << QByteArray("breakReminderChanged");
        QTest::newRow("app theme") << QByteArray("appearanceMode") << QVariant::fromValue(AppAppearance::dark) << QByteArray("appearanceChanged");
        QTest::newRow("wallpaper theme") << QByteArray("wallpaperAppearanceMode") << QVariant::fromValue(AppAppearance::light) << QByteArray("appearanceChanged");
    }
    void aChangeNotifiesItsGroupOnce()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, group);
        Rig rig;
        AppState &state = rig.state();
        const QByteArrayList groups{"playlistChanged", "wallpaperSyncChanged", "displayRowsChanged",
                                    "breakReminderChanged", "libraryItemsChanged", "appearanceChanged"};
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const QByteArray &name : groups)
            spies.push_back(std::make_unique<QSignalSpy>(&state, QByteArray("2" + name + "()").constData()));

        // Set twice with the same value: the second set must emit nothing, so every group count is
        // exactly 1 or 0.
        QVERIFY(state.setProperty(property.constData(), value));
        QCOMPARE(state.property(property.constData()), value);
        QVERIFY(state.setProperty(property.constData(), value));
        for (qsizetype i = 0; i < groups.size(); ++i)
            QCOMPARE(spies[size_t(i)]->count(), groups[i] == group ? 1 : 0);
        // Nothing is written until the control saves.
        QCOMPARE(rig.config.load().intervalSeconds, 300.0);
    }

    // The file keeps seconds and the state minutes: 300 s shows as 5 minutes, and saving 2.5
    // minutes writes 150 s.
    void theIntervalIsMinutesHereAndSecondsInTheFile_data()
    {
        QTest::addColumn<double>("storedSeconds");
        QTest::addColumn<double>("shownMinutes");
        QTest::addColumn<double>("savedMinutes");
        QTest::addColumn<double>("writtenSeconds");
        QTest::newRow("300 s / 2.5 min") << 300.0 << 5.0 << 2.5 << 150.0;
        // 90 s shows as 1.5 minutes; 180 minutes saved become 10800 s.
        QTest::newRow("90 s / 180 min") << 90.0 << 1.5 << 180.0 << 10800.0;
    }
    void theIntervalIsMinutesHereAndSecondsInTheFile()
    {
        QFETCH(double, storedSeconds);
        QFETCH(double, shownMinutes);
        QFETCH(double, savedMinutes);
        QFETCH(double, writtenSeconds);
        Rig rig([&](PlaylistConfig &c) { c.intervalSeconds = storedSeconds; });
        AppState &state = rig.state();
        QCOMPARE(state.intervalMinutes(), shownMinutes);
        state.setIntervalMinutes(savedMinutes);
        state.save();
        QCOMPARE(rig.config.load().intervalSeconds, writtenSeconds);
    }

    // The stored index is wrapped into the video count: 12 of 5 gives 2, 5 gives 0 and -1 gives 4,
    // wrapping upward rather than keeping the sign that C++'s % would give.
    void theCurrentIndexIsWrappedIntoTheFolder_data()
    {
        QTest::addColumn<qint64>("storedIndex");
        QTest::addColumn<int>("videos");
        QTest::addColumn<int>("shownIndex");
        QTest::addColumn<int>("shownCount");
        QTest::newRow("12 of 5") << qint64(12) << 5 << 2 << 5;
        QTest::newRow("5 of 5") << qint64(5) << 5 << 0 << 5;
        QTest::newRow("-1 of 5") << qint64(-1) << 5 << 4 << 5;
        // Built with index 3 of 5: an empty folder keeps what was shown.
        QTest::newRow("empty folder") << qint64(12) << 0 << 3 << 0;
    }
    void theCurrentIndexIsWrappedIntoTheFolder()
    {
        QFETCH(qint64, storedIndex);
        QFETCH(int, videos);
        QFETCH(int, shownIndex);
        QFETCH(int, shownCount);
        // The state is first built with index 3 over five videos; then the folder and the stored
        // index change under it before refreshVideoList.
        Rig rig([](PlaylistConfig &c) { c.currentIndex = 3; });
        rig.videos(5);
        AppState &state = rig.state();
        QCOMPARE(state.currentVideoIndex(), 3);

        rig.videos(videos);
        // The store changes after the state was built; the refresh must read it again.
        rig.config.update([&](PlaylistConfig &c) { c.currentIndex = storedIndex; });
        state.refreshVideoList();
        QCOMPARE(state.currentVideoIndex(), shownIndex);
        QCOMPARE(state.videoCount(), shownCount);
        QCOMPARE(state.videoFileNames().size(), shownCount);
    }

    // next moves one on and wraps, select takes only an index inside the list, play finds a
    // library item's file in the list; each one that succeeds stores the new index with the
    // clock's time and asks the rotation for one forced tick, and each one that fails changes
    // nothing.
    void selectingStoresTheIndexWithTheTimeAndAsksTheRotation_data()
    {
        QTest::addColumn<int>("videos");
        QTest::addColumn<int>("startIndex");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("argument");
        QTest::addColumn<int>("selected"); // -1: nothing happens
        // Next from the last of four wraps to 0.
        QTest::newRow("next on the last of four") << 4 << 3 << "next" << 0 << 0;
        QTest::newRow("next in the middle") << 4 << 1 << "next" << 0 << 2;
        // With no videos next does nothing.
        QTest::newRow("next with no videos") << 0 << 0 << "next" << 0 << -1;
        QTest::newRow("select the third") << 4 << 0 << "select" << 2 << 2;
        // Index 4 of four is out of range, as is -1 in the next row: nothing is stored.
        QTest::newRow("select one past the end") << 4 << 1 << "select" << 4 << -1;
        QTest::newRow("select a negative index") << 4 << 1 << "select" << -1 << -1;
        QTest::newRow("play an item of the list") << 4 << 0 << "play" << 3 << 3;
        // v9.mp4 is not among v0 to v3.
        QTest::newRow("play an item not in the list") << 4 << 0 << "play" << 9 << -1;
    }
    void selectingStoresTheIndexWithTheTimeAndAsksTheRotation()
    {
        QFETCH(int, videos);
        QFETCH(int, startIndex);
        QFETCH(QString, operation);
        QFETCH(int, argument);
        QFETCH(int, selected);
        // The stored last advance time; an operation that fails must leave it as it is.
        const QDateTime before = QDateTime(QDate(2025, 2, 1), QTime(8, 0), Qt::UTC);
        Rig rig([&](PlaylistConfig &c) {
            c.currentIndex = startIndex;
            c.lastAdvanced = before;
        });
        rig.videos(videos);
        // The clock is 125 s on, so a stored time equal to now shows the operation wrote it.
        rig.clock.advance(125);
        AppState &state = rig.state();
        // Counts the forced rotation requests.
        QSignalSpy ticks(&rig.rotationTrigger, &RotationTrigger::forceTickRequested);

        if (operation == QLatin1String("next")) {
            state.nextVideo();
        } else if (operation == QLatin1String("select")) {
            state.selectVideo(argument);
        } else {
            LibraryVideoItem item;
            item.filename = QStringLiteral("v%1.mp4").arg(argument);
            // The item is matched by its file in the folder, named as the Rig names its videos.
            item.url = QUrl::fromLocalFile(rig.file(item.filename));
            state.playLibraryItem(item);
        }

        const PlaylistConfig after = rig.config.load();
        if (selected < 0) {
            QCOMPARE(state.currentVideoIndex(), startIndex);
            QCOMPARE(after.currentIndex, qint64(startIndex));
            QCOMPARE(after.lastAdvanced, before);
            QCOMPARE(ticks.count(), 0);
        } else {
            QCOMPARE(state.currentVideoIndex(), selected);
            QCOMPARE(after.currentIndex, qint64(selected));
            QCOMPARE(after.lastAdvanced, rig.clock.now());
            QCOMPARE(ticks.count(), 1);
        }
    }

    // save writes the user's settings but keeps the store's current index, last advance time and
    // per-display entries, which the rotation may have changed since the state read them.
    void saveLeavesPositionAndDisplaysAlone()
    {
        const QDateTime advanced = QDateTime(QDate(2025, 1, 5), QTime(7, 0), Qt::UTC);
        ScreenConfig own;
        own.folderPath = QStringLiteral("/videos/left");
        own.intervalSeconds = 60;
        own.currentIndex = 4;
        own.lastAdvanced = distantPast();
        Rig rig([&](PlaylistConfig &c) {
            c.currentIndex = 7;
            c.lastAdvanced = advanced;
            c.perScreen.insert(QStringLiteral("11"), own);
        });
        rig.videos(3);
        AppState &state = rig.state();
        // Stored index 7 over three videos wraps to 1.
        QCOMPARE(state.currentVideoIndex(), 1);
        // The rotation moves on while the settings are open.
        rig.config.update([](PlaylistConfig &c) { c.currentIndex = 8; });

        state.setIntervalMinutes(2.5);
        state.setOrderPattern(PlaybackOrderPattern::fromEnd);
        state.setRenderPattern(VideoRenderPattern::stretch);
        state.setStartOffsetPercent(35);
        state.setRotateOnVideoEnd(true);
        state.setLockScreenEnabled(true);
        state.setPosterSyncEnabled(false);
        state.setLongBreakEnabled(true);
        state.setAccentColorHex(QStringLiteral("#123456"));
        state.setOverlayMaterial(OverlayMaterial::thick);
        state.setAppearanceMode(AppAppearance::dark);
        state.setWallpaperAppearanceMode(AppAppearance::light);
        state.save();

        // The store still holds the rotation's index 8, which over three videos the state shows as
        // 2.
        const PlaylistConfig saved = rig.config.load();
        QCOMPARE(saved.currentIndex, qint64(8));
        QCOMPARE(saved.lastAdvanced, advanced);
        QCOMPARE(saved.perScreen.size(), 1);
        QCOMPARE(saved.perScreen.value(QStringLiteral("11")), own);
        // 2.5 minutes written as 150 s.
        QCOMPARE(saved.intervalSeconds, 150.0);
        QCOMPARE(saved.orderPattern, PlaybackOrderPattern::fromEnd);
        QCOMPARE(saved.renderPattern, VideoRenderPattern::stretch);
        QCOMPARE(saved.startOffsetPercent, 35.0);
        QVERIFY(saved.rotateOnVideoEnd);
        QVERIFY(saved.lockScreenEnabled);
        QVERIFY(!saved.posterSyncEnabled);
        // The saved break settings equal the break configuration the state assembles from its
        // properties.
        QCOMPARE(saved.breakReminder, state.breakReminderConfig());
        QVERIFY(saved.breakReminder.longBreakEnabled);
        QCOMPARE(saved.breakReminder.accentColorHex, QStringLiteral("#123456"));
        QCOMPARE(saved.appearanceMode, AppAppearance::dark);
        QCOMPARE(saved.wallpaperAppearanceMode, AppAppearance::light);
        // The derived values follow the file, the rotation's index included.
        QCOMPARE(state.currentVideoIndex(), 2);
    }

    // firstFreeDestination keeps the name when free; otherwise it puts " (n)" before the last
    // extension, trying n from 2 upward and taking the first unused one, so a gap is filled.
    void theFirstFreeDestination_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("destination");
        QTest::newRow("free") << QStringList{QStringLiteral("other.mp4")} << "clip.mp4" << "clip.mp4";
        QTest::newRow("taken twice") << QStringList{QStringLiteral("clip.mp4"), QStringLiteral("clip (2).mp4")}
                                     << "clip.mp4" << "clip (3).mp4";
        QTest::newRow("a gap is used") << QStringList{QStringLiteral("clip.mp4"), QStringLiteral("clip (3).mp4")}
                                       << "clip.mp4" << "clip (2).mp4";
        QTest::newRow("no extension") << QStringList{QStringLiteral("name")} << "name" << "name (2)";
        // Only the last dot starts the extension: a.b.mov becomes a.b (2).mov.
        QTest::newRow("two dots") << QStringList{QStringLiteral("a.b.mov")} << "a.b.mov" << "a.b (2).mov";
        // A name whose only dot leads it has no extension: .clip becomes .clip (2).
        QTest::newRow("leading dot only") << QStringList{QStringLiteral(".clip")} << ".clip" << ".clip (2)";
        // CLIP.MP4 does not block clip.mp4: names are compared with case.
        QTest::newRow("case matters") << QStringList{QStringLiteral("CLIP.MP4")} << "clip.mp4" << "clip.mp4";
    }
    void theFirstFreeDestination()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, name);
        QFETCH(QString, destination);
        QTemporaryDir folder;
        for (const QString &existing : present) {
            QFile f(folder.filePath(existing));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(VideoCopier::firstFreeDestination(folder.path(), name), folder.filePath(destination));
    }

    // Three picked files, two of them named clip.mp4, go into a folder that already has clip.mp4
    // and clip (2).mp4: they become clip (3).mp4 and clip (4).mp4 in pick order, and the third
    // keeps its name.
    void addedVideosAreCopiedUnderFreeNamesThenSaved()
    {
        Rig rig;
        rig.touch({QStringLiteral("clip.mp4"), QStringLiteral("clip (2).mp4")}, "old");
        QTemporaryDir picked;
        QDir().mkpath(picked.filePath(QStringLiteral("a")));
        QDir().mkpath(picked.filePath(QStringLiteral("b")));
        const QString first = picked.filePath(QStringLiteral("a/clip.mp4"));
        const QString second = picked.filePath(QStringLiteral("b/clip.mp4"));
        const QString third = picked.filePath(QStringLiteral("b/Other Clip.MOV"));
        const QList<QPair<QString, QByteArray>> sources{{first, "first"}, {second, "second"}, {third, "third"}};
        for (const auto &[path, content] : sources) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QDateTime taken = QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
        {
            // Opened for append only to set the modification time, which the copy must carry over.
            QFile f(first);
            QVERIFY(f.open(QIODevice::Append));
            QVERIFY(f.setFileTime(taken, QFileDevice::FileModificationTime));
        }
        // The fake dialog answers the next file pick with these three paths.
        rig.dialogs.filesAnswer = {first, second, third};

        AppState &state = rig.state();
        QSignalSpy copying(&state, &AppState::copyingChanged);
        QSignalSpy progress(&state, &AppState::copyProgress);
        state.addVideos();
        // The dialog was asked once, for the video extensions.
        QCOMPARE(rig.dialogs.fileExtensions, QList<QStringList>{videoExtensions()});
        // Nothing shows before the copies are over and saved.
        QVERIFY(state.isCopying());
        // copyingChanged fired once, turning on; the list still shows only the two old files.
        QCOMPARE(copying.count(), 1);
        QCOMPARE(state.videoCount(), 2);

        // Blocks until the background copies end; copyingChanged then fires a second time, with
        // false.
        state.waitForCopies();
        QVERIFY(!state.isCopying());
        QCOMPARE(copying.count(), 2);
        QCOMPARE(copying.last().first().toBool(), false);
        const QStringList names = state.videoFileNames();
        QCOMPARE(QSet<QString>(names.begin(), names.end()),
                 (QSet<QString>{QStringLiteral("clip (2).mp4"), QStringLiteral("clip (3).mp4"),
                                QStringLiteral("clip (4).mp4"), QStringLiteral("clip.mp4"), QStringLiteral("Other Clip.MOV")}));
        const auto content = [&](const QString &name) {
            QFile f(rig.file(name));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        };
        QCOMPARE(content(QStringLiteral("clip.mp4")), QByteArray("old"));
        QCOMPARE(content(QStringLiteral("clip (3).mp4")), QByteArray("first"));
        QCOMPARE(content(QStringLiteral("clip (4).mp4")), QByteArray("second"));
        QCOMPARE(content(QStringLiteral("Other Clip.MOV")), QByteArray("third"));
        QCOMPARE(QFileInfo(rig.file(QStringLiteral("clip (3).mp4"))).lastModified().toUTC(), taken);
        // No temporary is left, hidden or not.
        QCOMPARE(QDir(rig.folder).entryList(QDir::Files | QDir::Hidden).size(), 5);
        // The last report of each file has all its bytes.
        const CopyProgress last = progress.last().first().value<CopyProgress>();
        QCOMPARE(last.fileName, QStringLiteral("Other Clip.MOV"));
        QCOMPARE(last.fileNumber, 3);
        QCOMPARE(last.fileCount, 3);
        // The third source holds "third", 5 bytes, so its last report has 5 of 5.
        QCOMPARE(last.bytesCopied, qint64(5));
        QCOMPARE(last.bytesTotal, qint64(5));
        // The library lists all five files once the copies are saved.
        QCOMPARE(state.libraryItems().size(), 5);
    }

    // With the folder deleted, a cancelled pick copies nothing and does not make the folder; a
    // confirmed pick makes it before copying into it.
    void aCancelledPanelChangesNothingAndAConfirmedOneCreatesTheFolder()
    {
        Rig rig;
        QDir(rig.folder).removeRecursively();
        AppState &state = rig.state();
        // No files are set as the dialog's answer, so the pick returns nothing.
        state.addVideos();
        QVERIFY(!state.isCopying());
        QVERIFY(!QFileInfo::exists(rig.folder));

        QTemporaryDir picked;
        const QString source = picked.filePath(QStringLiteral("new.m4v"));
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        rig.dialogs.filesAnswer = {source};
        state.addVideos();
        state.waitForCopies();
        QCOMPARE(state.videoFileNames(), QStringList{QStringLiteral("new.m4v")});
    }

    void aLargeFileReportsProgressAsItGoes()
    {
        Rig rig;
        QTemporaryDir picked;
        const QString source = picked.filePath(QStringLiteral("big.mp4"));
        // Two steps plus 12345 bytes: reports come at 0, at each step and at the full size, four
        // in all, the last not on a step boundary.
        const qint64 size = VideoCopier::progressStep * 2 + 12345;
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(size));
        }
        rig.dialogs.filesAnswer = {source};
        AppState &state = rig.state();
        QSignalSpy progress(&state, &AppState::copyProgress);
        state.addVideos();
        state.waitForCopies();
        QList<qint64> copied;
        for (const QList<QVariant> &report : std::as_const(progress)) {
            const CopyProgress p = report.first().value<CopyProgress>();
            QCOMPARE(p.bytesTotal, size);
            QCOMPARE(p.fileName, QStringLiteral("big.mp4"));
            copied.append(p.bytesCopied);
        }
        QCOMPARE(copied, (QList<qint64>{0, VideoCopier::progressStep, VideoCopier::progressStep * 2, size}));
        QCOMPARE(QFileInfo(rig.file(QStringLiteral("big.mp4"))).size(), size);
    }

    // Hidden files with the partial suffix, as a running copy leaves them, are never listed as
    // videos and are gone once a later copy run has finished.
    void temporariesOfAnUnfinishedCopyAreNeverListedAndGoAway()
    {
        Rig rig;
        // One name ends in the suffix and the other has more after it; both count as temporaries.
        rig.touch({QStringLiteral(".clip.mp4.0f3a.orvella-partial"), QStringLiteral(".clip.mp4.9b1c.orvella-partial.Xy12Ab"),
                   QStringLiteral("kept.mp4")});
        AppState &state = rig.state();
        QCOMPARE(state.videoFileNames(), QStringList{QStringLiteral("kept.mp4")});

        QTemporaryDir picked;
        const QString source = picked.filePath(QStringLiteral("clip.mp4"));
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        rig.dialogs.filesAnswer = {source};
        state.addVideos();
        state.waitForCopies();
        // Hidden files are listed too, so a temporary left behind would show here.
        QCOMPARE(QDir(rig.folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("clip.mp4"), QStringLiteral("kept.mp4")}));
    }

    // Two items are equal only with the same URL, the same known or unknown duration and the very
    // same still image; equal pixels in another image do not count.
    void libraryItemsAreEqualWithTheSameFileDurationAndStill_data()
    {
        const QImage still = solid(Qt::red);
        LibraryVideoItem plain;
        plain.url = QUrl::fromLocalFile(QStringLiteral("/v/a.mp4"));
        plain.filename = QStringLiteral("a.mp4");
        LibraryVideoItem timed = plain;
        timed.duration = 65.0;
        LibraryVideoItem withStill = timed;
        withStill.thumbnail = still;
        LibraryVideoItem sameStill = timed;
        sameStill.thumbnail = still;
        LibraryVideoItem equalPixels = timed;
        equalPixels.thumbnail = solid(Qt::red);
        LibraryVideoItem elsewhere = plain;
        elsewhere.url = QUrl::fromLocalFile(QStringLiteral("/w/a.mp4"));

        QTest::addColumn<LibraryVideoItem>("a");
        QTest::addColumn<LibraryVideoItem>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("nothing loaded") << plain << plain << true;
        QTest::newRow("one duration unknown") << plain << timed << false;
        QTest::newRow("different durations") << timed << [&] { auto t = timed; t.duration = 66.0; return t; }() << false;
        QTest::newRow("the very same still") << withStill << sameStill << true;
        // solid(Qt::red) made again has the same pixels but is another image, so the items differ.
        QTest::newRow("a still with equal pixels") << withStill << equalPixels << false;
        QTest::newRow("one still missing") << withStill << timed << false;
        // Same filename in another folder: the URL decides.
        QTest::newRow("another file of that name") << plain << elsewhere << false;
    }
    void libraryItemsAreEqualWithTheSameFileDurationAndStill()
    {
        QFETCH(LibraryVideoItem, a);
        QFETCH(LibraryVideoItem, b);
        QFETCH(bool, equal);
        // Checked both ways, so each row also shows the comparison is symmetric.
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
    }

    // A still cached by an earlier launch is read at once; a refresh with no change emits nothing,
    // and a removed file drops its item while the others keep their loaded stills.
    void theLibraryKeepsLoadedStillsAndDropsRemovedFiles()
    {
        Rig rig;
        rig.touch({QStringLiteral("a.mp4"), QStringLiteral("b.mp4"), QStringLiteral("c.mp4")});
        // A still from an earlier launch is in the cache.
        QVERIFY(solid(Qt::blue).save(rig.thumbnails.cacheFilePath(rig.file(QStringLiteral("a.mp4"))), "JPEG", 80));
        AppState &state = rig.state();
        QCOMPARE(state.libraryItems().size(), 3);
        QSignalSpy items(&state, &AppState::libraryItemsChanged);
        QSignalSpy item(&state, &AppState::libraryItemChanged);

        // The cached file is found and the still set before the call returns, with
        // libraryItemChanged for row 0.
        state.loadItemDetails(state.libraryItems().first());
        // Read from the cache at once, without a generation.
        QVERIFY(state.libraryItems().first().thumbnail);
        QCOMPARE(item.count(), 1);
        QCOMPARE(item.first().first().toInt(), 0);
        // No generation job was started.
        QCOMPARE(rig.thumbnails.activeJobCount(), 0);
        // The cache key identifies this very image; the same key after the refresh shows the still
        // was kept rather than loaded again.
        const qint64 still = state.libraryItems().first().thumbnail->cacheKey();

        // The same three files: no libraryItemsChanged.
        state.refreshLibrary();
        QCOMPARE(items.count(), 0);

        QFile::remove(rig.file(QStringLiteral("c.mp4")));
        state.refreshLibrary();
        QCOMPARE(items.count(), 1);
        const QList<LibraryVideoItem> after = state.libraryItems();
        QCOMPARE(after.size(), 2);
        QCOMPARE(after.at(0).filename, QStringLiteral("a.mp4"));
        QCOMPARE(after.at(0).thumbnail->cacheKey(), still);
        QCOMPARE(after.at(1).filename, QStringLiteral("b.mp4"));
        // b.mp4 was never loaded, so it still has no still.
        QVERIFY(!after.at(1).thumbnail);

        // A still already there: nothing more is loaded.
        state.loadItemDetails(after.at(0));
        QCOMPARE(item.count(), 1);
    }

    // Stills and durations are generated in the background, once per file even when asked for
    // twice; a file that cannot be decoded gets neither; a new state over the same cache reads the
    // still at once.
    void detailsAreMadeOnceAndReadBackOnTheNextLaunch()
    {
        Rig rig;
        // A 640 x 360 test pattern, 3 seconds long.
        QVERIFY(VideoFixtures::testPattern(rig.file(QStringLiteral("pattern.mp4")), 640, 360, 3));
        rig.touch({QStringLiteral("broken.mp4")}, "not a movie");
        {
            AppState &state = rig.state();
            // Row 1 is pattern.mp4, after broken.mp4 at row 0.
            const LibraryVideoItem pattern = state.libraryItems().at(1);
            QCOMPARE(pattern.filename, QStringLiteral("pattern.mp4"));
            QSignalSpy changed(&state, &AppState::libraryItemChanged);
            state.loadItemDetails(pattern);
            // Asked again before it came: still one still and one running time.
            state.loadItemDetails(pattern);
            state.loadItemDetails(state.libraryItems().at(0));
            // Polls with the event loop running until both have arrived, for up to a minute.
            QTRY_VERIFY_WITH_TIMEOUT(state.libraryItems().at(1).thumbnail && state.libraryItems().at(1).duration,
                                     generationBoundMs);
            // The still is 320 wide, half the 640 source.
            QCOMPARE(state.libraryItems().at(1).thumbnail->width(), 320);
            // Within 0.05 s of the pattern's 3 seconds.
            QVERIFY(qAbs(*state.libraryItems().at(1).duration - 3.0) < 0.05);
            // Waits for the broken file's job as well and delivers the queued results before
            // counting.
            rig.thumbnails.waitForWork();
            QCoreApplication::processEvents();
            int patternChanges = 0;
            for (const QList<QVariant> &row : std::as_const(changed))
                patternChanges += row.first().toInt() == 1 ? 1 : 0;
            // Row 1 changed exactly twice, although it was asked for twice.
            QCOMPARE(patternChanges, 2);
            // What cannot be read stays without a still and a running time.
            QVERIFY(!state.libraryItems().at(0).thumbnail);
            QVERIFY(!state.libraryItems().at(0).duration);
            // The generated still was written to this video's cache file.
            QVERIFY(QFile::exists(rig.thumbnails.cacheFilePath(rig.file(QStringLiteral("pattern.mp4")))));
        }
        // Destroying the state stands for a relaunch over the same store and thumbnail cache.
        rig.owned.reset();

        // The next launch: the still is there as soon as it is asked for.
        AppState &again = rig.state();
        // A new state starts with no stills loaded; only loadItemDetails reads them.
        QVERIFY(!again.libraryItems().at(1).thumbnail);
        again.loadItemDetails(again.libraryItems().at(1));
        QVERIFY(again.libraryItems().at(1).thumbnail);
        // Read from the cache: no job was started.
        QCOMPARE(rig.thumbnails.activeJobCount(), 0);
    }

    // The status depends on whether an aerials directory exists and holds a slot file, whether the
    // desktop's lock screen takes a still picture, and the switch: a slot or still support gives
    // the on or off text, while a directory without a slot asks for one whatever the switch says.
    void theLockScreenStatusSaysWhatTheDesktopAllows_data()
    {
        QTest::addColumn<QString>("aerials"); // "none", "empty" or "slot"
        QTest::addColumn<bool>("still");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("status");
        const QString noAerial = QStringLiteral("No Apple Aerial wallpaper found. Pick one in Screen Saver settings first");
        QTest::newRow("slot, on") << "slot" << false << true << "Syncing with playlist";
        QTest::newRow("slot, off") << "slot" << false << false << "Off";
        QTest::newRow("no aerial yet, on") << "empty" << false << true << noAerial;
        QTest::newRow("no aerial yet, off") << "empty" << false << false << noAerial;
        QTest::newRow("still picture, on") << "none" << true << true << "Syncing with playlist";
        QTest::newRow("still picture, off") << "none" << true << false << "Off";
        // Neither a slot nor still support, with the switch on: the desktop cannot show the
        // wallpaper.
        QTest::newRow("neither, on") << "none" << false << true << "This desktop's lock screen cannot show the wallpaper";
    }
    void theLockScreenStatusSaysWhatTheDesktopAllows()
    {
        QFETCH(QString, aerials);
        QFETCH(bool, still);
        QFETCH(bool, enabled);
        QFETCH(QString, status);
        Rig rig([&](PlaylistConfig &c) { c.lockScreenEnabled = enabled; });
        if (aerials != QLatin1String("none")) {
            const QString folder = rig.paths.homeDir() + QStringLiteral("/aerials");
            QDir().mkpath(folder);
            rig.lockScreenSystem.where.aerialsDirectory = folder;
            if (aerials == QLatin1String("slot")) {
                // An empty aerial.mov in the directory is the slot.
                QFile slot(folder + QStringLiteral("/aerial.mov"));
                QVERIFY(slot.open(QIODevice::WriteOnly));
            }
        }
        rig.lockScreenSystem.stillPictureSupported = still;
        QCOMPARE(rig.state().lockScreenStatus(), status);
    }

    // Each switch handler saves the store and recomputes its status; the spy counts
    // wallpaperSyncChanged from setters and handlers together.
    void theSyncSwitchesSaveAndSetTheirStatus()
    {
        Rig rig;
        AppState &state = rig.state();
        // Defaults: poster sync on and no still support, hence these two texts.
        QCOMPARE(state.posterSyncStatus(), QStringLiteral("Syncing with playlist"));
        QCOMPARE(state.lockScreenStatus(), QStringLiteral("This desktop's lock screen cannot show the wallpaper"));
        // Still support is turned on after construction, so the lock screen status changes only
        // when it is recomputed.
        rig.lockScreenSystem.stillPictureSupported = true;
        QSignalSpy sync(&state, &AppState::wallpaperSyncChanged);

        // The setter changes the state; the handler then saves and refreshes the statuses.
        state.setPosterSyncEnabled(false);
        state.posterSyncChanged();
        QVERIFY(!rig.config.load().posterSyncEnabled);
        QCOMPARE(state.posterSyncStatus(), QStringLiteral("Off"));

        state.setLockScreenEnabled(true);
        state.lockScreenSyncChanged();
        QVERIFY(rig.config.load().lockScreenEnabled);
        QCOMPARE(state.lockScreenStatus(), QStringLiteral("Syncing with playlist"));
        // The poster toggle refreshes the lock screen status too (it changed here).
        QCOMPARE(sync.count(), 5);
    }

    // GNOME, Cinnamon, MATE: the lock screen shows the desktop picture, so
    // its status follows the desktop picture sync, not its own toggle.
    void theLockScreenStatusFollowsThePosterSyncWhereItShowsTheDesktopPicture()
    {
        // The fake lock screen shows the desktop picture, so its text depends on the poster sync
        // alone.
        Rig rig;
        rig.lockScreenSystem.shows = LockScreenPicture::desktopPicture;
        AppState &state = rig.state();
        QCOMPARE(state.lockScreenStatus(),
                 QStringLiteral("The lock screen shows the desktop picture, which follows the playlist"));
        state.setPosterSyncEnabled(false);
        state.posterSyncChanged();
        QCOMPARE(state.lockScreenStatus(), QStringLiteral("The lock screen shows the desktop picture; turn on desktop "
                                                          "picture sync to follow the playlist"));
    }

    // Each appearance handler sends its mode to its own target, the application signal or the
    // wallpaper trigger, then saves it.
    void theAppearanceHandlersReachTheirTargetsThenSave()
    {
        Rig rig;
        AppState &state = rig.state();
        QSignalSpy application(&state, &AppState::applicationAppearanceRequested);
        QSignalSpy wallpaper(&rig.appearanceTrigger, &WallpaperAppearanceTrigger::applyRequested);

        state.setAppearanceMode(AppAppearance::dark);
        state.appearanceModeChanged();
        QCOMPARE(application.count(), 1);
        QCOMPARE(application.first().first().value<AppAppearance>(), AppAppearance::dark);
        QCOMPARE(rig.config.load().appearanceMode, AppAppearance::dark);

        state.setWallpaperAppearanceMode(AppAppearance::light);
        state.wallpaperAppearanceModeChanged();
        QCOMPARE(wallpaper.count(), 1);
        QCOMPARE(wallpaper.first().first().value<AppAppearance>(), AppAppearance::light);
        QCOMPARE(rig.config.load().wallpaperAppearanceMode, AppAppearance::light);
    }

    // A display whose entry sets customizesFolder shows its own folder, interval and render; an
    // entry without it keeps the shared folder and interval but its own order; a display with no
    // entry shows the shared settings. Intervals show in minutes.
    void displayRowsShowWhatAppliesToEachDisplay()
    {
        ScreenConfig own;
        own.folderPath = QStringLiteral("/nowhere/own");
        own.intervalSeconds = 120;
        own.renderPattern = VideoRenderPattern::fit;
        own.customizesFolder = true;
        own.lastAdvanced = distantPast();
        ScreenConfig looks;
        looks.folderPath = QStringLiteral("/nowhere/ignored");
        looks.intervalSeconds = 60;
        looks.orderPattern = PlaybackOrderPattern::random;
        looks.customizesFolder = false;
        looks.lastAdvanced = distantPast();
        Rig rig([&](PlaylistConfig &c) {
            c.intervalSeconds = 600;
            c.perScreen.insert(QStringLiteral("22"), own);
            c.perScreen.insert(QStringLiteral("33"), looks);
        });
        rig.videos(2);
        rig.displays.setDisplays({FakeDisplays::make(QStringLiteral("11"), QRect(0, 0, 1920, 1080), QStringLiteral("Left")),
                                  FakeDisplays::make(QStringLiteral("22"), QRect(1920, 0, 1280, 1024), QStringLiteral("Middle")),
                                  FakeDisplays::make(QStringLiteral("33"), QRect(3200, 0, 1280, 1024), QStringLiteral("Right"))});
        const QList<DisplayRowState> rows = rig.state().displayRows();
        QCOMPARE(rows.size(), 3);

        // 600 s shared interval reads 10.0 minutes; the last field is the number of videos in the
        // row's folder, 2 in the shared one.
        DisplayRowState left{QStringLiteral("11"), QStringLiteral("Left"), false, false, rig.folder, 10.0, false, 0.0,
                             VideoRenderPattern::fill, PlaybackOrderPattern::fromStart, 2};
        QCOMPARE(rows.at(0), left);
        // Own interval of 120 s reads 2.0 minutes; the own folder does not exist, so it counts 0
        // videos.
        DisplayRowState middle{QStringLiteral("22"), QStringLiteral("Middle"), true, true, own.folderPath, 2.0, false, 0.0,
                               VideoRenderPattern::fit, PlaybackOrderPattern::fromStart, 0};
        QCOMPARE(rows.at(1), middle);
        DisplayRowState right{QStringLiteral("33"), QStringLiteral("Right"), false, true, rig.folder, 10.0, false, 0.0,
                              VideoRenderPattern::fill, PlaybackOrderPattern::random, 2};
        QCOMPARE(rows.at(2), right);

        QSignalSpy changed(&rig.state(), &AppState::displayRowsChanged);
        rig.state().refreshDisplayRows();
        // Nothing changed in the displays, so refreshing emits nothing.
        QCOMPARE(changed.count(), 0);
        // Unplugging display 22 changes the rows once.
        rig.displays.unplug(QStringLiteral("22"));
        rig.state().refreshDisplayRows();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rig.state().displayRows().size(), 2);
    }

    // The folder dialog starts in the current folder; with no answer nothing changes, and with an
    // answer the folder is set and saved and its videos and library are listed.
    void chooseFolderStartsInTheFolderAndSavesTheChoice()
    {
        Rig rig;
        rig.videos(1);
        const QString other = rig.paths.homeDir() + QStringLiteral("/Other");
        QDir().mkpath(other);
        QFile(other + QStringLiteral("/x.mov")).open(QIODevice::WriteOnly);
        QFile(other + QStringLiteral("/y.mov")).open(QIODevice::WriteOnly);
        AppState &state = rig.state();

        state.chooseFolder();
        QCOMPARE(rig.dialogs.folderStarts, QStringList{rig.folder});
        QCOMPARE(state.folderPath(), rig.folder);
        QCOMPARE(rig.config.load().folderPath, rig.folder);

        rig.dialogs.folderAnswer = other;
        state.chooseFolder();
        QCOMPARE(state.folderPath(), other);
        QCOMPARE(rig.config.load().folderPath, other);
        // The new folder's two files, in name order.
        QCOMPARE(state.videoFileNames(), (QStringList{QStringLiteral("x.mov"), QStringLiteral("y.mov")}));
        QCOMPARE(state.libraryItems().size(), 2);
    }

    // The folder is made with its missing parents; a second call on an existing folder leaves it a
    // directory.
    void createFolderIfMissingMakesItWithItsParents()
    {
        Rig rig;
        AppState &state = rig.state();
        const QString deep = rig.paths.homeDir() + QStringLiteral("/a/b/Videos");
        state.setFolderPath(deep);
        state.createFolderIfMissing();
        QVERIFY(QFileInfo(deep).isDir());
        state.createFolderIfMissing();
        QVERIFY(QFileInfo(deep).isDir());
    }

    // Both rows ask the workspace to trash the file; the list is refreshed after and loses the
    // file only when the workspace moved it.
    void movingToTheTrashGoesThroughTheWorkspaceThenRefreshes_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("moved") << false;
        QTest::newRow("refused") << true;
    }
    void movingToTheTrashGoesThroughTheWorkspaceThenRefreshes()
    {
        QFETCH(bool, refused);
        Rig rig;
        rig.videos(2);
        rig.workspace.refuseTrash = refused;
        AppState &state = rig.state();
        const LibraryVideoItem first = state.libraryItems().first();
        state.moveToTrash(first);
        // The workspace gets the file's full path even when it refuses.
        QCOMPARE(rig.workspace.trashed, QStringList{rig.file(QStringLiteral("v0.mp4"))});
        QCOMPARE(state.libraryItems().size(), refused ? 2 : 1);
        QCOMPARE(state.videoCount(), refused ? 2 : 1);

        // Reveal passes the last item's path to the workspace.
        state.revealInFileManager(state.libraryItems().last());
        QCOMPARE(rig.workspace.revealed, QStringList{rig.file(QStringLiteral("v1.mp4"))});
    }

    // startRefreshTimer refreshes once and starts a timer only when none runs; a second start
    // while one runs does nothing, and after a stop the next start refreshes again.
    void theSettingsRefreshRunsOnceAWindowAndStopsWithIt()
    {
        Rig rig;
        AppState &state = rig.state();
        QVERIFY(!state.hasRefreshTimer());

        rig.videos(1);
        state.startRefreshTimer();
        QVERIFY(state.hasRefreshTimer());
        QCOMPARE(state.videoCount(), 1);
        // Shown again while open: no second timer, no refresh of its own.
        rig.videos(2);
        state.startRefreshTimer();
        QCOMPARE(state.videoCount(), 1);
        // The timer's tick.
        state.refreshForSettingsWindow();
        // Called directly as the timer would, the refresh picks up the second video and its
        // library item.
        QCOMPARE(state.videoCount(), 2);
        QCOMPARE(state.libraryItems().size(), 2);

        state.stopRefreshTimer();
        QVERIFY(!state.hasRefreshTimer());
        rig.videos(3);
        state.startRefreshTimer();
        // A start after a stop refreshes again: three videos.
        QCOMPARE(state.videoCount(), 3);
        state.stopRefreshTimer();
    }
};

QTEST_MAIN(TestAppState)
#include "tst_app_state.moc"
