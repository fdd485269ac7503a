/*
 * Tests RotationController against fake displays, a fake clock and a fake engine, using a real
 * ConfigStore and real, empty video files in a temporary folder. Each test builds a Rig, writes
 * the playlist through the store, and drives the controller with tick(force), with start() or with
 * callbacks raised by the fake engine. It then checks three outputs: the play calls drained from
 * the engine, the indices and times the controller wrote back to the store, and the file names
 * passed to the poster and lock-screen hooks. The fake clock moves only when a test advances it,
 * so an interval passes exactly when the test says it does.
 */
#include "config/ConfigStore.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakeRotationEngine.h"
#include "fakes/TraceRecorder.h"
#include "rotation/RotationController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace orvella;

namespace {

// Display keys; the Rig lays displays out in the order they are given, from left to right.
const QString kA = QStringLiteral("1001");
const QString kB = QStringLiteral("1002");
const QString kC = QStringLiteral("1003");

// Displays, windows, a real store and real video folders in a temporary
// folder, and a controller wired to them.
struct Rig
{
    // Each key becomes a 1920x1080 display placed to the right of the one before (x = 0, 1920,
    // 3840 for three) and gets a window in the fake engine. The controller is built last, over the
    // finished display list.
    explicit Rig(const QStringList &keys)
    {
        DisplayList list;
        int x = 0;
        for (const QString &key : keys) {
            list.append(FakeDisplays::make(key, QRect(x, 0, 1920, 1080)));
            x += 1920;
            engine.windowKeys.insert(key);
        }
        displays.setDisplays(list);
        controller = makeController();
    }

    std::unique_ptr<RotationController> makeController()
    {
        SystemWallpaperSync sync;
        // The hooks keep only file names, so tests compare against names such as d1.mp4.
        sync.syncPoster = [this](const QString &path) { posters.append(QFileInfo(path).fileName()); };
        sync.syncLockScreen = [this](const QString &path) { lockScreens.append(QFileInfo(path).fileName()); };
        // The controller is given the Rig's engine, store, displays and clock, so a new one can be
        // made over the same state, as after a relaunch.
        return std::make_unique<RotationController>(engine, store, displays, clock, sync);
    }

    // A folder with `count` videos named <prefix>1.mp4, <prefix>2.mp4, ...
    QString folder(const QString &prefix, int count)
    {
        const QString path = root.filePath(prefix);
        QDir().mkpath(path);
        // The files are empty; only their names and their count matter to these tests.
        for (int i = 1; i <= count; ++i)
            addVideo(path, prefix + QString::number(i) + QStringLiteral(".mp4"));
        return path;
    }
    static void addVideo(const QString &folderPath, const QString &name)
    {
        QFile file(QDir(folderPath).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // The default playlist on `folderPath`, last advanced now, so the timer
    // does not move it until the test lets time pass.
    void useDefault(const QString &folderPath, double interval = 60)
    {
        store.update([&](PlaylistConfig &c) {
            c.folderPath = folderPath;
            c.intervalSeconds = interval;
            // Setting lastAdvanced to now means no interval has elapsed yet.
            c.lastAdvanced = clock.now();
        });
    }
    // Adds or replaces the entry for key, with its own folder, a 60 s interval and lastAdvanced
    // now. With customizesFolder false, the default folder is played instead, as
    // entryWithoutOwnFolderKeepsItsOwnPositionAndPatterns shows.
    void addEntry(const QString &key, const QString &folderPath, bool customizesFolder = true)
    {
        store.update([&](PlaylistConfig &c) {
            ScreenConfig entry;
            entry.folderPath = folderPath;
            entry.intervalSeconds = 60;
            entry.lastAdvanced = clock.now();
            entry.customizesFolder = customizesFolder;
            c.perScreen.insert(key, entry);
        });
    }
    void change(const std::function<void(PlaylistConfig &)> &mutation) { store.update(mutation); }

    // "screen:file" for every play call since the last look.
    QStringList played()
    {
        QStringList out;
        // take() drains the recorded calls, so each played() reports only what happened since the
        // last take; an empty list means nothing was played.
        const auto calls = engine.take();
        for (const auto &call : calls)
            out.append(call.screenKey + QLatin1Char(':') + QFileInfo(call.videoPath).fileName());
        return out;
    }

    // Declared before store, which is built from its path: members are constructed in declaration
    // order.
    QTemporaryDir root;
    ConfigStore store{root.filePath(QStringLiteral("data"))};
    FakeDisplays displays;
    FakeClock clock;
    FakeRotationEngine engine;
    QStringList posters;
    QStringList lockScreens;
    // Declared last, so it is destroyed first, before the engine, store, displays and clock it
    // refers to.
    std::unique_ptr<RotationController> controller;
};

QStringList list(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

} // namespace

class RotationControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groupsDisplaysByTheirEntries()
    {
        Rig rig({kA, kB, kC});
        rig.useDefault(rig.folder(QStringLiteral("d"), 3));
        rig.addEntry(kC, rig.folder(QStringLiteral("own"), 2));
        // Folder d holds three videos and the default is at index 1, while kC has its own folder.
        // So kA and kB both play d2, kC plays own1 from its own index 0, and two groups are
        // loaded.
        rig.change([](PlaylistConfig &c) { c.currentIndex = 1; });

        rig.controller->tick(false);
        QCOMPARE(rig.played(), list({"1001:d2.mp4", "1002:d2.mp4", "1003:own1.mp4"}));
        QCOMPARE(rig.controller->loadedGroups().keys().size(), 2);
        QVERIFY(rig.controller->loadedGroups().contains(QStringLiteral("default")));
        QVERIFY(rig.controller->loadedGroups().contains(kC));

        // When its interval passes, the display with an entry moves on alone.
        rig.change([&](PlaylistConfig &c) { c.perScreen[kC].lastAdvanced = rig.clock.now().addSecs(-61); });
        rig.controller->tick(false);
        QCOMPARE(rig.played(), list({"1003:own2.mp4"}));
        const PlaylistConfig stored = rig.store.load();
        // kC's new index and time are written to its own entry, and the default index stays at 1.
        QCOMPARE(stored.perScreen.value(kC).currentIndex, 1);
        QCOMPARE(stored.perScreen.value(kC).lastAdvanced, rig.clock.now());
        QCOMPARE(stored.currentIndex, 1);
    }

    void entryWithoutOwnFolderKeepsItsOwnPositionAndPatterns()
    {
        Rig rig({kA, kB});
        const QString shared = rig.folder(QStringLiteral("d"), 4);
        rig.useDefault(shared);
        // With customizesFolder false, kB plays from the shared folder d and not from ignored. It
        // still keeps its own index, render pattern and order pattern.
        rig.addEntry(kB, rig.folder(QStringLiteral("ignored"), 2), false);
        rig.change([&](PlaylistConfig &c) {
            c.perScreen[kB].currentIndex = 2;
            c.perScreen[kB].renderPattern = VideoRenderPattern::stretch;
            c.perScreen[kB].orderPattern = PlaybackOrderPattern::fromEnd;
            c.renderPattern = VideoRenderPattern::fit;
        });

        rig.controller->tick(false);
        const auto calls = rig.engine.take();
        QCOMPARE(calls.size(), 2);
        // kA follows the default at index 0 (d1) with fit; kB is at its own index 2 (d3) with
        // stretch.
        QCOMPARE(QFileInfo(calls[0].videoPath).fileName(), QStringLiteral("d1.mp4"));
        QCOMPARE(calls[0].pattern, VideoRenderPattern::fit);
        QCOMPARE(QFileInfo(calls[1].videoPath).fileName(), QStringLiteral("d3.mp4"));
        QCOMPARE(calls[1].pattern, VideoRenderPattern::stretch);

        // Its own order pattern over the default folder, on the default interval.
        rig.change([&](PlaylistConfig &c) {
            c.intervalSeconds = 30;
            // 31 s passes the default's 30 s interval but not the entry's own 60 s, and kB still
            // advances, so the entry runs on the default interval. The default itself was last
            // advanced at now and stays put.
            c.perScreen[kB].lastAdvanced = rig.clock.now().addSecs(-31);
        });
        rig.controller->tick(false);
        // fromEnd steps kB back from index 2 to index 1, which is d2.
        QCOMPARE(rig.played(), list({"1002:d2.mp4"}));
        QCOMPARE(rig.store.load().perScreen.value(kB).currentIndex, 1);
        QCOMPARE(rig.store.load().currentIndex, 0);
    }

    void advancesWhenTheIntervalPasses_data()
    {
        QTest::addColumn<PlaybackOrderPattern>("order");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("playedFirst");
        QTest::addColumn<qint64>("playedNext");
        QTest::addColumn<bool>("commits");

        // Columns: order pattern, video count, stored index, the index played first, the index
        // played after one interval, and whether the advance is written back.
        QTest::newRow("fromStart wraps to the start") << PlaybackOrderPattern::fromStart << 5 << qint64(4) << qint64(4) << qint64(0) << true;
        QTest::newRow("fromEnd from 0 of 5") << PlaybackOrderPattern::fromEnd << 5 << qint64(0) << qint64(0) << qint64(4) << true;
        // An out-of-range index is reduced into range. For example, 7 of 5 plays index 2, -1 of 5
        // plays index 4, and -7 of 3 plays index 2, since -7 = -3 * 3 + 2.
        QTest::newRow("stored 7 of 5") << PlaybackOrderPattern::fromStart << 5 << qint64(7) << qint64(2) << qint64(3) << true;
        QTest::newRow("negative stored index") << PlaybackOrderPattern::fromStart << 5 << qint64(-1) << qint64(4) << qint64(0) << true;
        QTest::newRow("far negative, fromEnd") << PlaybackOrderPattern::fromEnd << 3 << qint64(-7) << qint64(2) << qint64(1) << true;
        // One video under random can only draw index 0, so the advance is committed but nothing
        // replays.
        QTest::newRow("random over one stays") << PlaybackOrderPattern::random << 1 << qint64(0) << qint64(0) << qint64(0) << true;
        // static plays the stored index and writes nothing back, so the index and lastAdvanced
        // keep their starting values.
        QTest::newRow("static never advances") << PlaybackOrderPattern::static_ << 5 << qint64(3) << qint64(3) << qint64(3) << false;
    }
    void advancesWhenTheIntervalPasses()
    {
        QFETCH(PlaybackOrderPattern, order);
        QFETCH(int, count);
        QFETCH(qint64, stored);
        QFETCH(qint64, playedFirst);
        QFETCH(qint64, playedNext);
        QFETCH(bool, commits);

        Rig rig({kA});
        rig.useDefault(rig.folder(QStringLiteral("v"), count), 60);
        rig.change([&](PlaylistConfig &c) {
            c.orderPattern = order;
            c.currentIndex = stored;
        });
        const QDateTime started = rig.clock.now();
        // Maps an index to its expected call; index 0 is v1.mp4.
        auto name = [](qint64 i) { return QStringLiteral("1001:v%1.mp4").arg(i + 1); };

        rig.controller->tick(false);
        QCOMPARE(rig.played(), QStringList{name(playedFirst)});

        // 59 s is short of the 60 s interval. The 1 s after it brings the total to exactly 60,
        // which already counts as passed.
        rig.clock.advance(59);
        rig.controller->tick(false);
        QCOMPARE(rig.played(), QStringList());

        rig.clock.advance(1);
        rig.controller->tick(false);
        const PlaylistConfig after = rig.store.load();
        if (commits) {
            QCOMPARE(after.currentIndex, playedNext);
            QCOMPARE(after.lastAdvanced, rig.clock.now());
        } else {
            QCOMPARE(after.currentIndex, stored);
            QCOMPARE(after.lastAdvanced, started);
        }
        // Only a different video is played again.
        QCOMPARE(rig.played(), playedNext == playedFirst ? QStringList() : QStringList{name(playedNext)});
    }

    void randomNeverRepeatsTheCurrentVideo()
    {
        Rig rig({kA});
        // Two videos on a 10 s interval. A random draw may not repeat the current video, so each
        // advance must pick the other one, and v2 and v1 alternate.
        rig.useDefault(rig.folder(QStringLiteral("v"), 2), 10);
        rig.change([](PlaylistConfig &c) { c.orderPattern = PlaybackOrderPattern::random; });
        rig.controller->tick(false);
        QCOMPARE(rig.played(), list({"1001:v1.mp4"}));
        for (int step = 0; step < 6; ++step) {
            rig.clock.advance(10);
            rig.controller->tick(false);
            QCOMPARE(rig.played(), QStringList{step % 2 == 0 ? QStringLiteral("1001:v2.mp4") : QStringLiteral("1001:v1.mp4")});
        }

        // Over more videos: every draw differs from the one before.
        RotationController::RandomSource system = [] { return QRandomGenerator::system()->generate64(); };
        qint64 index = 0;
        // Takes 300 draws over 3 videos from the system generator and checks each against the draw
        // just before it.
        for (int step = 0; step < 300; ++step) {
            const qint64 next = RotationController::nextIndex(index, 3, PlaybackOrderPattern::random, system);
            QVERIFY(next != index);
            QVERIFY(next >= 0 && next < 3);
            index = next;
        }
    }

    void uniformDrawRejectsTheBiasedTail()
    {
        // 2^64 = 3 * 6148914691236517205 + 1: the largest value would favour 0.
        const quint64 top = std::numeric_limits<quint64>::max();
        // The draws are used in order. Since 2^64 ≡ 1 (mod 3), only top falls in the tail and is
        // rejected. top - 1 is accepted, with remainder 2, and 5 is never drawn.
        QList<quint64> draws{top, top - 1, 5};
        RotationController::RandomSource source = [&] { return draws.takeFirst(); };
        QCOMPARE(RotationController::uniformBelow(3, source), quint64((top - 1) % 3));
        QCOMPARE(draws.size(), 1);

        // A random pick that hits the current index takes the next one instead.
        RotationController::RandomSource sameAsCurrent = [] { return quint64(7); };
        // uniformBelow(5) of 7 gives 2, the current index, so the next index, 3, is taken instead.
        // Likewise 9 gives 4 while the current index is 4, and the step wraps to 0.
        QCOMPARE(RotationController::nextIndex(2, 5, PlaybackOrderPattern::random, sameAsCurrent), qint64(3));
        QCOMPARE(RotationController::nextIndex(4, 5, PlaybackOrderPattern::random, [] { return quint64(9); }), qint64(0));
    }

    void staticLoopsAndIgnoresVideoEnds()
    {
        Rig rig({kA});
        // A 1 s interval and rotate-on-end are both set, yet static ignores them. There is one
        // looping call at start, and nothing after an hour and a video end.
        rig.useDefault(rig.folder(QStringLiteral("v"), 3), 1);
        rig.change([](PlaylistConfig &c) {
            c.orderPattern = PlaybackOrderPattern::static_;
            c.rotateOnVideoEnd = true;
            c.currentIndex = 1;
        });
        rig.controller->start();
        const auto first = rig.engine.take();
        QCOMPARE(first.size(), 1);
        QVERIFY(first[0].loop);

        rig.clock.advance(3600);
        rig.controller->tick(false);
        rig.engine.onVideoEnded(kA);
        QCOMPARE(rig.played(), QStringList());
        QCOMPARE(rig.store.load().currentIndex, 1);
    }

    void onlyRealChangesReplay()
    {
        Rig rig({kA, kB});
        const QString folder = rig.folder(QStringLiteral("v"), 3);
        rig.useDefault(folder);
        rig.controller->tick(false);
        // Two displays in one default group give one call each.
        QCOMPARE(rig.played().size(), 2);

        // Render pattern and start offset alone: nothing replays.
        rig.change([](PlaylistConfig &c) {
            c.renderPattern = VideoRenderPattern::stretch;
            c.startOffsetPercent = 40;
        });
        rig.controller->tick(false);
        QCOMPARE(rig.played(), QStringList());

        // A forced tick (display change) replays with the new settings.
        rig.controller->tick(true);
        // The forced tick replays each display with the new render pattern and offset, even though
        // the index has not changed.
        const auto forced = rig.engine.take();
        QCOMPARE(forced.size(), 2);
        QCOMPARE(forced[0].pattern, VideoRenderPattern::stretch);
        QCOMPARE(forced[0].startOffsetPercent, 40.0);

        // A new file in the folder changes the playlist.
        Rig::addVideo(folder, QStringLiteral("v4.mp4"));
        rig.controller->tick(false);
        // Index 0 is unchanged, so both displays replay v1 from the grown playlist.
        QCOMPARE(rig.played(), list({"1001:v1.mp4", "1002:v1.mp4"}));

        // Switching to play-once changes the loop flag.
        rig.change([](PlaylistConfig &c) { c.rotateOnVideoEnd = true; });
        rig.controller->tick(false);
        const auto once = rig.engine.take();
        QCOMPARE(once.size(), 2);
        // Rotate-on-end makes each video play once, so loop turns false.
        QVERIFY(!once[0].loop);
    }

    void emptyFolderLeavesItsDisplaysAlone()
    {
        Rig rig({kA, kB});
        // A folder that does not exist gives no default group, so kA gets no call; kB still plays
        // from its own entry.
        rig.useDefault(rig.root.filePath(QStringLiteral("missing")));
        rig.addEntry(kB, rig.folder(QStringLiteral("own"), 1));
        rig.controller->tick(false);
        QCOMPARE(rig.played(), list({"1002:own1.mp4"}));
        QVERIFY(!rig.controller->loadedGroups().contains(QStringLiteral("default")));
    }

    void displayWithoutWindowIsSkipped()
    {
        Rig rig({kA, kB});
        // kA keeps its display but has no window in the fake engine.
        rig.engine.windowKeys.remove(kA);
        rig.useDefault(rig.folder(QStringLiteral("v"), 2));
        // The recorder is made before the tick so that it captures the trace lines the tick emits.
        TraceRecorder traces;
        rig.controller->tick(false);
        QCOMPARE(rig.played(), list({"1002:v1.mp4"}));
        QVERIFY(traces.lines.contains(
            QStringLiteral("tick: screen=1002 group=default index=0 order=fromStart file=v1.mp4")));
    }

    void onlyTheFirstDefaultDisplayEndAdvances()
    {
        Rig rig({kA, kB, kC});
        rig.useDefault(rig.folder(QStringLiteral("v"), 3));
        // The first display has its own group; kB is the default group's first display.
        rig.addEntry(kA, rig.folder(QStringLiteral("own"), 2));
        // Rotate-on-end is set for both groups, so video ends move them on and the timer does not.
        rig.change([](PlaylistConfig &c) {
            c.rotateOnVideoEnd = true;
            c.perScreen[kA].rotateOnVideoEnd = true;
        });
        rig.controller->start();
        const auto started = rig.engine.take();
        QCOMPARE(started.size(), 3);
        // The second recorded call must not loop.
        QVERIFY(!started[1].loop);

        TraceRecorder traces;
        // kC is in the default group but is not its first display, so its end is ignored.
        rig.engine.onVideoEnded(kC);
        QCOMPARE(rig.played(), QStringList());

        // kB's end advances the default group: index 1 is stored and both of its displays play v2.
        rig.engine.onVideoEnded(kB);
        QCOMPARE(rig.played(), list({"1002:v2.mp4", "1003:v2.mp4"}));
        QCOMPARE(rig.store.load().currentIndex, 1);
        QVERIFY(traces.lines.contains(QStringLiteral("videoEnded: group=default index=1 order=fromStart file=v2.mp4")));

        // A group of its own advances from the video that plays, whatever is stored.
        rig.change([&](PlaylistConfig &c) { c.perScreen[kA].currentIndex = 40; });
        // kA's own group moves on from own1, the video it is playing, to index 1, and ignores the
        // stored 40.
        rig.engine.onVideoEnded(kA);
        QCOMPARE(rig.played(), list({"1001:own2.mp4"}));
        QCOMPARE(rig.store.load().perScreen.value(kA).currentIndex, 1);

        // With the timer rotating, a video end does nothing.
        rig.change([](PlaylistConfig &c) { c.rotateOnVideoEnd = false; });
        // The default group is back on the timer, so kB's end plays nothing.
        rig.engine.onVideoEnded(kB);
        QCOMPARE(rig.played(), QStringList());
    }

    // An unplayable file in a group that moves on at each video's end: the
    // give-up counts as its end, failed files are skipped, and a folder of
    // nothing but failures waits instead of spinning.
    void givenUpVideosMoveTheGroupOnWithoutSpinning()
    {
        Rig rig({kA, kB});
        // A 600 s interval keeps the timer out of the way until the test moves the clock.
        rig.useDefault(rig.folder(QStringLiteral("v"), 3), 600);
        rig.change([](PlaylistConfig &c) { c.rotateOnVideoEnd = true; });
        rig.controller->start();
        QCOMPARE(rig.played(), list({"1001:v1.mp4", "1002:v1.mp4"}));

        TraceRecorder traces;
        // The second display's give-up is the same video's: ignored, as its end would be.
        rig.engine.onVideoGaveUp(kB);
        QCOMPARE(rig.played(), QStringList());
        // kA's give-up counts as the group's end: the index moves to 1 and both displays play v2.
        rig.engine.onVideoGaveUp(kA);
        QCOMPARE(rig.played(), list({"1001:v2.mp4", "1002:v2.mp4"}));
        QCOMPARE(rig.store.load().currentIndex, 1);
        QVERIFY(traces.lines.contains(QStringLiteral("videoGaveUp: group=default file=v1.mp4, treated as its end")));
        // The poster hook got v1 once for each display at start, then v2 once for the advance.
        QCOMPARE(rig.posters, list({"v1.mp4", "v1.mp4", "v2.mp4"}));

        // v2 plays to its end; v3 gives up; v1 is next, and gives up again: a
        // normal end forgot the earlier failures, so v2 is tried once more.
        rig.engine.onVideoEnded(kA);
        // This normal end clears the failure of v1 that was recorded earlier.
        QCOMPARE(rig.played(), list({"1001:v3.mp4", "1002:v3.mp4"}));
        rig.engine.onVideoGaveUp(kA);
        QCOMPARE(rig.played(), list({"1001:v1.mp4", "1002:v1.mp4"}));
        // v3 failed and v1 has just failed again, so the failed set is now v3 and v1, and v2 is
        // tried.
        rig.engine.onVideoGaveUp(kA);
        QCOMPARE(rig.played(), list({"1001:v2.mp4", "1002:v2.mp4"}));
        // v2 now fails too: v3 and v1 already did, so the group waits.
        rig.engine.onVideoGaveUp(kA);
        QCOMPARE(rig.played(), QStringList());
        // Nothing plays once every video has failed; the group waits.
        QVERIFY(traces.contains(QStringLiteral("every video gave up; waiting for a change or the interval")));
        // This is 300 s of the 600 s interval, so the group is still waiting.
        rig.clock.advance(300);
        rig.controller->tick(false);
        QCOMPARE(rig.played(), QStringList());

        // After the interval the group tries its next video once more.
        rig.clock.advance(301);
        // That makes 601 s in all, past the interval, so the group steps from v2 to v3 and tries
        // it.
        rig.controller->tick(false);
        QCOMPARE(rig.played(), list({"1001:v3.mp4", "1002:v3.mp4"}));
        // The advance set lastAdvanced to now, so an immediate second tick plays nothing.
        rig.controller->tick(false);
        QCOMPARE(rig.played(), QStringList());
    }

    void givenUpVideosAreSkippedAndForgottenOnAChange()
    {
        Rig rig({kA});
        const QString folder = rig.folder(QStringLiteral("v"), 3);
        rig.useDefault(folder, 600);
        rig.change([](PlaylistConfig &c) { c.rotateOnVideoEnd = true; });
        rig.controller->start();
        // Drops the play call made at start.
        rig.played();
        rig.engine.onVideoGaveUp(kA); // v1
        QCOMPARE(rig.played(), list({"1001:v2.mp4"}));
        // From the end, the next after v2 is v1, which already gave up: skipped.
        rig.change([](PlaylistConfig &c) { c.orderPattern = PlaybackOrderPattern::fromEnd; });
        // fromEnd steps from v2 (index 1) to v1 (index 0). v1 is still marked as failed after the
        // order switch, so the group moves on to v3.
        rig.engine.onVideoGaveUp(kA); // v2
        QCOMPARE(rig.played(), list({"1001:v3.mp4"}));
        rig.engine.onVideoGaveUp(kA); // v3: every video gave up
        QCOMPARE(rig.played(), QStringList());

        // A new file in the folder is a change: the group starts afresh.
        Rig::addVideo(folder, QStringLiteral("v4.mp4"));
        // The folder change clears every failure. The current index is still 2, so v3 replays.
        rig.controller->tick(false);
        QCOMPARE(rig.played(), list({"1001:v3.mp4"}));
        rig.engine.onVideoGaveUp(kA);
        // From v3, fromEnd now goes to v2 without skipping anything.
        QCOMPARE(rig.played(), list({"1001:v2.mp4"}));
    }

    void mainDisplayGroupDrivesTheSystemWallpaper()
    {
        Rig rig({kA, kB});
        rig.useDefault(rig.folder(QStringLiteral("d"), 2));
        rig.addEntry(kB, rig.folder(QStringLiteral("own"), 2));
        // kB, which has its own group, is the main display, so that group's videos feed the poster
        // and lock-screen hooks.
        rig.displays.setMainKey(kB);
        rig.change([](PlaylistConfig &c) { c.lockScreenEnabled = true; });

        TraceRecorder traces;
        rig.controller->tick(false);
        QCOMPARE(rig.played(), list({"1001:d1.mp4", "1002:own1.mp4"}));
        // Only the main group syncs: own1 reaches both hooks, and d1 reaches neither.
        QCOMPARE(rig.posters, list({"own1.mp4"}));
        QCOMPARE(rig.lockScreens, list({"own1.mp4"}));
        QVERIFY(traces.lines.contains(QStringLiteral("LockScreenSync.sync called for own1.mp4")));

        // The default group moving on does not touch the desktop picture.
        rig.change([&](PlaylistConfig &c) { c.lastAdvanced = rig.clock.now().addSecs(-600); });
        // 600 s back passes the default 60 s interval, so kA moves to d2 while the poster list
        // stays at one entry.
        rig.controller->tick(false);
        QCOMPARE(rig.played(), list({"1001:d2.mp4"}));
        QCOMPARE(rig.posters.size(), 1);

        // Each switch on its own.
        rig.change([](PlaylistConfig &c) {
            c.posterSyncEnabled = false;
            c.lockScreenEnabled = false;
        });
        // The tick is forced, yet with both switches off neither hook is called again.
        rig.controller->tick(true);
        QCOMPARE(rig.posters.size(), 1);
        QCOMPARE(rig.lockScreens.size(), 1);
    }

    void mainGroupWithTwoDisplaysSyncsOncePerDisplay()
    {
        Rig rig({kA, kB});
        rig.useDefault(rig.folder(QStringLiteral("d"), 2));
        rig.controller->tick(false);
        // Both displays share one group, so the poster hook gets d1 once for each of them. The
        // lock-screen hook is never called, because it was not enabled.
        QCOMPARE(rig.posters, list({"d1.mp4", "d1.mp4"}));
        QCOMPARE(rig.lockScreens, QStringList());
    }

    void relaunchAfterALongPauseAdvancesEachGroupOnce()
    {
        Rig rig({kA, kB});
        rig.useDefault(rig.folder(QStringLiteral("d"), 5), 60);
        rig.addEntry(kB, rig.folder(QStringLiteral("own"), 5));
        rig.change([&](PlaylistConfig &c) {
            c.currentIndex = 1;
            c.lastAdvanced = rig.clock.now().addDays(-3);
            c.perScreen[kB].currentIndex = 3;
            c.perScreen[kB].lastAdvanced = rig.clock.now().addDays(-3);
        });

        // A fresh controller, as after a relaunch.
        rig.controller = rig.makeController();
        // Three days back is 4320 intervals of 60 s, yet each group advances only one step: the
        // default from 1 to 2 (d3) and kB from 3 to 4 (own5).
        rig.controller->tick(false);
        QCOMPARE(rig.played(), list({"1001:d3.mp4", "1002:own5.mp4"}));
        const PlaylistConfig stored = rig.store.load();
        QCOMPARE(stored.currentIndex, 2);
        QCOMPARE(stored.perScreen.value(kB).currentIndex, 4);

        // The advance stamped lastAdvanced with now, so the second tick plays nothing.
        rig.controller->tick(false);
        QCOMPARE(rig.played(), QStringList());
    }

    void startWiresTheEngineAndTimer()
    {
        Rig rig({kA, kB});
        rig.useDefault(rig.folder(QStringLiteral("d"), 2));
        // The controller is built but not started, so isRunning is false until start().
        QVERIFY(!rig.controller->isRunning());

        rig.controller->start();
        QVERIFY(rig.controller->isRunning());
        // start() runs a first pass, with one call per display.
        QCOMPARE(rig.played().size(), 2);

        // Starting again does nothing.
        rig.controller->start();
        QCOMPARE(rig.played(), QStringList());

        // A display change forces a tick.
        rig.change([](PlaylistConfig &c) { c.currentIndex = 1; });
        // onScreensChanged forces a tick, so the new index plays. A second change replays the same
        // videos even though nothing else changed.
        rig.engine.onScreensChanged();
        QCOMPARE(rig.played(), list({"1001:d2.mp4", "1002:d2.mp4"}));
        rig.engine.onScreensChanged();
        QCOMPARE(rig.played(), list({"1001:d2.mp4", "1002:d2.mp4"}));

        // Once the controller is gone its callbacks do nothing.
        rig.controller.reset();
        rig.engine.onScreensChanged();
        rig.engine.onVideoEnded(kA);
        QCOMPARE(rig.played(), QStringList());
    }
};

QTEST_GUILESS_MAIN(RotationControllerTest)
#include "tst_rotation_controller.moc"
