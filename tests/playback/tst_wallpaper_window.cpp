/*
 * Tests WallpaperWindow alone, on one 640x360 fake display with a fake clock, player, surface and
 * system appearance. Rig builds the window and gets its surface and player back from the fake
 * factories. The tests then drive events on the player (finish, fail, stall, duration answers) and
 * the surface (covered or not), and read back player state, counters, signals and trace lines.
 * Covered are playback start, the debounced pause when hidden, how the render pattern sets
 * gravity, the start-offset seek, the stall watchdog, bounded failure recovery and giving up,
 * end-of-video reporting, appearance dimming and resizing. Time moves only through Rig::tick, so
 * every watchdog interval is an exact number of fake seconds.
 */
#include "fakes/FakeClock.h"
#include "fakes/FakePlayer.h"
#include "fakes/FakeSystemAppearance.h"
#include "fakes/FakeWallpaperSurface.h"
#include "fakes/TraceRecorder.h"
#include "playback/WallpaperWindow.h"

#include <QtTest>

#include <memory>

using namespace orvella;

// Registering these enums lets QTest data columns and QFETCH carry them.
Q_DECLARE_METATYPE(orvella::VideoRenderPattern)
Q_DECLARE_METATYPE(orvella::VideoGravity)
Q_DECLARE_METATYPE(orvella::AppAppearance)

namespace {

// One window on one fake display, with handles on its fake player and surface.
struct Rig
{
    // The system darkness is set before the window is built, so the window sees it from the start.
    explicit Rig(bool systemDark = false)
    {
        appearance.dark = systemDark;
        window = std::make_unique<WallpaperWindow>(
            makeDisplay(), WallpaperServices{clock, players, surfaces, appearance});
        // The window's surface is the last one the factory made, and its player is looked up by
        // that surface.
        surface = surfaces.created.last();
        player = players.playerFor(surface);
    }

    static orvella::Display makeDisplay()
    {
        // Both rectangles are the same 640x360 area at the origin, so frame checks have one
        // expected value.
        return orvella::Display{QStringLiteral("4242"), QStringLiteral("Screen"), QRect(0, 0, 640, 360), QRect(0, 0, 640, 360)};
    }

    void tick(double seconds)
    {
        clock.advance(seconds);
        // The watchdog only runs here, once per tick, after the clock has moved.
        window->checkStall();
    }

    FakeClock clock;
    FakePlayerFactory players;
    FakeWallpaperSurfaceFactory surfaces;
    FakeSystemAppearance appearance;
    std::unique_ptr<WallpaperWindow> window;
    FakeWallpaperSurface *surface = nullptr;
    FakePlayer *player = nullptr;
};

// Its file name, clip.mp4, is the name that shows up in the trace lines checked below.
const QString clip = QStringLiteral("/videos/clip.mp4");

} // namespace

class WallpaperWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsBlackOnScreenWithoutVideo()
    {
        Rig rig;
        QCOMPARE(rig.window->screenID, QStringLiteral("4242"));
        // A new window is on screen at the display's frame and muted, has loaded nothing, has no
        // URL and no failures.
        QVERIFY(rig.surface->onScreen);
        QCOMPARE(rig.surface->frame(), QRect(0, 0, 640, 360));
        QVERIFY(rig.player->muted);
        QCOMPARE(rig.player->loadCount, 0);
        QVERIFY(rig.window->currentURL().isEmpty());
        QCOMPARE(rig.window->consecutiveFailureCount, 0);
    }

    void playsAtOnceWhenVisibleAndWaitsWhenHidden()
    {
        Rig rig;
        rig.window->play(clip, true, VideoRenderPattern::fill, 0);
        // Visible at play time, so the player starts at once, looping and muted.
        QVERIFY(rig.player->playing);
        QCOMPARE(rig.player->path, clip);
        QVERIFY(rig.player->loop);
        QVERIFY(rig.player->muted);

        rig.surface->setCovered(true);
        rig.window->debouncedPause();
        // Played while covered and already paused: the new file loads but stays stopped.
        rig.window->play(QStringLiteral("/videos/other.mov"), false, VideoRenderPattern::fit, 0);
        QVERIFY(!rig.player->playing);
        rig.surface->setCovered(false);
        // Uncovering starts it, and the new file's loop choice of false is kept.
        QVERIFY(rig.player->playing);
        QVERIFY(!rig.player->loop);
    }

    void patternSetsGravity_data()
    {
        QTest::addColumn<VideoRenderPattern>("pattern");
        QTest::addColumn<VideoGravity>("gravity");
        QTest::newRow("fill crops") << VideoRenderPattern::fill << VideoGravity::resizeAspectFill;
        QTest::newRow("fit letter-boxes") << VideoRenderPattern::fit << VideoGravity::resizeAspect;
        QTest::newRow("stretch distorts") << VideoRenderPattern::stretch << VideoGravity::resize;
    }

    void patternSetsGravity()
    {
        QFETCH(VideoRenderPattern, pattern);
        QFETCH(VideoGravity, gravity);
        Rig rig;
        // Start from a different gravity so a missing update shows.
        rig.player->gravity = gravity == VideoGravity::resize ? VideoGravity::resizeAspect : VideoGravity::resize;
        rig.window->play(clip, true, pattern, 0);
        QCOMPARE(rig.player->gravity, gravity);
        QCOMPARE(rig.window->currentPattern(), pattern);
    }

    void startOffsetSeeksIntoTheVideo_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<std::optional<double>>("duration");
        QTest::addColumn<bool>("asksDuration");
        QTest::addColumn<double>("expectedSeek"); // negative: no seek
        // The seek goes to percent/100 of the duration, capped at 95%: 50% of 10 s is 5 s, and
        // 120% clamps to 9.5 s. A zero or negative percent never asks for the duration.
        QTest::newRow("zero: no seek at all") << 0.0 << std::optional<double>(10.0) << false << -1.0;
        QTest::newRow("negative: no seek") << -5.0 << std::optional<double>(10.0) << false << -1.0;
        QTest::newRow("half way") << 50.0 << std::optional<double>(10.0) << true << 5.0;
        QTest::newRow("above 95 clamps") << 120.0 << std::optional<double>(10.0) << true << 9.5;
        // With an unknown or zero duration the window still asks, but no seek follows.
        QTest::newRow("duration unknown") << 50.0 << std::optional<double>() << true << -1.0;
        QTest::newRow("zero duration") << 50.0 << std::optional<double>(0.0) << true << -1.0;
    }

    void startOffsetSeeksIntoTheVideo()
    {
        QFETCH(double, percent);
        QFETCH(std::optional<double>, duration);
        QFETCH(bool, asksDuration);
        QFETCH(double, expectedSeek);
        Rig rig;
        rig.window->play(clip, true, VideoRenderPattern::fill, percent);
        // Saved so the test can check which item the seek went to.
        const PlayerItemId item = rig.player->item;
        QCOMPARE(rig.player->durationRequests.size(), asksDuration ? 1 : 0);
        // Answers every pending duration request with the row's value, or with none.
        rig.player->answerDurations(duration);
        if (expectedSeek < 0) {
            QVERIFY(rig.player->seeks.isEmpty());
        } else {
            QCOMPARE(rig.player->seeks.size(), 1);
            QCOMPARE(rig.player->seeks.first().first, item);
            QCOMPARE(rig.player->seeks.first().second, expectedSeek);
        }
    }

    void lateDurationSeeksTheItemItWasAskedFor()
    {
        Rig rig;
        rig.window->play(clip, true, VideoRenderPattern::fill, 50);
        const PlayerItemId first = rig.player->item;
        // The second play replaces the item before the first duration request is answered.
        rig.window->play(QStringLiteral("/videos/next.mp4"), true, VideoRenderPattern::fill, 0);
        rig.player->answerDurations(8.0);
        // The seek goes to the first item, which the player ignores as no longer loaded.
        QCOMPARE(rig.player->seeks.size(), 1);
        QCOMPARE(rig.player->seeks.first().first, first);
        QVERIFY(rig.player->item != first);
    }

    void hiddenWindowPausesAfterDebounce()
    {
        Rig rig;
        TraceRecorder traces;
        rig.window->play(clip, true, VideoRenderPattern::fill, 0);
        rig.surface->setCovered(true);
        // Covering only schedules the pause; the player keeps running until the debounce fires.
        QVERIFY(rig.window->hasPendingPause());
        QVERIFY2(rig.player->playing, "pause must wait for the debounce");
        QVERIFY(traces.lines.contains(
            QStringLiteral("[WallpaperWindow 4242] occlusion -> not visible, scheduling debounced pause")));

        // The test calls the debounce handler directly instead of waiting for a timer.
        rig.window->debouncedPause();
        QVERIFY(!rig.player->playing);
        QVERIFY(traces.lines.contains(QStringLiteral("[WallpaperWindow 4242] debounced pause firing")));

        rig.surface->setCovered(false);
        // Uncovering after the pause fired starts the player again.
        QVERIFY(rig.player->playing);
        QVERIFY(traces.lines.contains(QStringLiteral("[WallpaperWindow 4242] occlusion -> visible, play")));
    }

    void becomingVisibleWithinDebounceCancelsPause()
    {
        Rig rig;
        TraceRecorder traces;
        rig.window->play(clip, true, VideoRenderPattern::fill, 0);
        rig.surface->setCovered(true);
        rig.surface->setCovered(false);
        // Uncovering inside the debounce clears the pending pause.
        QVERIFY(!rig.window->hasPendingPause());
        // Even a pause that was already due does nothing once visible.
        rig.window->debouncedPause();
        QVERIFY(rig.player->playing);
        QVERIFY(!traces.contains(QStringLiteral("debounced pause firing")));
    }

    void watchdogRecoversAfterTwoFrozenTicks()
    {
        Rig rig;
        TraceRecorder traces;
        rig.window->play(clip, true, VideoRenderPattern::fill, 0);
        // The player's time is fixed at 1.5 s, so each tick after the first sees no progress.
        rig.player->time = 1.5;
        rig.tick(5); // moved: remembered
        rig.tick(5); // frozen for 5 s
        QCOMPARE(rig.player->loadCount, 1);
        rig.tick(5); // frozen for 10 s
        // The second frozen tick, 10 s without progress, reloads the clip and counts one failure.
        QCOMPARE(rig.player->loadCount, 2);
        QCOMPARE(rig.window->consecutiveFailureCount, 1);
        QVERIFY(traces.lines.contains(QStringLiteral("[WallpaperWindow 4242] currentTime frozen at 1.5s for clip.mp4")));
        QVERIFY(traces.lines.contains(QStringLiteral(
            "[WallpaperWindow 4242] recovering from silent stall (currentTime not advancing) for clip.mp4 (attempt 1/3)")));
        QVERIFY2(rig.player->seeks.isEmpty(), "a replay starts from the beginning");
    }

    void watchdogLeavesAdvancingAndIdlePlayersAlone_data()
    {
        QTest::addColumn<QString>("situation");
        // Each row must leave the player unreloaded for ten 5 s ticks, 50 s in all.
        QTest::newRow("clock advancing") << QStringLiteral("advancing");
        QTest::newRow("hidden and frozen") << QStringLiteral("hidden");
        QTest::newRow("paused and frozen") << QStringLiteral("paused");
        QTest::newRow("no video") << QStringLiteral("none");
    }

    void watchdogLeavesAdvancingAndIdlePlayersAlone()
    {
        QFETCH(QString, situation);
        Rig rig;
        if (situation != QLatin1String("none"))
            rig.window->play(clip, true, VideoRenderPattern::fill, 0);
        if (situation == QLatin1String("hidden")) {
            rig.surface->setCovered(true);
            // The player is left running while covered, so only the hidden state keeps the
            // watchdog away.
            rig.player->playing = true; // debounce not yet fired: still running
        }
        if (situation == QLatin1String("paused"))
            rig.player->pause();
        const int loads = rig.player->loadCount;
        for (int i = 0; i < 10; ++i) {
            if (situation == QLatin1String("advancing"))
                rig.player->time += 5;
            rig.tick(5);
        }
        QCOMPARE(rig.player->loadCount, loads);
        QCOMPARE(rig.window->consecutiveFailureCount, 0);
    }

    void frozenClockCountsFromWhenItBecameVisible()
    {
        Rig rig;
        rig.window->play(clip, true, VideoRenderPattern::fill, 0);
        rig.surface->setCovered(true);
        rig.window->debouncedPause();
        // Thirty hidden seconds with a frozen clock must not carry over as frozen time once
        // visible.
        for (int i = 0; i < 6; ++i)
            rig.tick(5);
        rig.surface->setCovered(false);
        rig.tick(5); // first visible tick with the clock unchanged: only 5 s since the hidden tick
        QCOMPARE(rig.player->loadCount, 1);
    }

    void fourthFailureGivesUpUntilAFreshPlay()
    {
        Rig rig;
        TraceRecorder traces;
        rig.window->play(clip, false, VideoRenderPattern::fill, 0);
        // Each failure before the limit replays the clip; the fourth one finds all three attempts
        // used.
        for (int i = 0; i < 4; ++i)
            rig.player->fail(QStringLiteral("decoder broke"));
        QCOMPARE(rig.player->loadCount, 4); // first play + three replays
        // The count goes on past the limit: four failures give 4.
        QCOMPARE(rig.window->consecutiveFailureCount, 4);
        QVERIFY(traces.lines.contains(QStringLiteral(
            "[WallpaperWindow 4242] recovering from playback failed (decoder broke) for clip.mp4 (attempt 3/3)")));
        QVERIFY(traces.lines.contains(
            QStringLiteral("[WallpaperWindow 4242] giving up recovery for clip.mp4 after 3 attempts")));
        QVERIFY2(!rig.player->loop, "replays keep the loop choice");

        // Later triggers only count and trace.
        rig.player->stall();
        QCOMPARE(rig.player->loadCount, 4);
        QCOMPARE(rig.window->consecutiveFailureCount, 5);

        // A caller starting a new video resets the count and recovery works again.
        rig.window->consecutiveFailureCount = 0;
        rig.window->play(QStringLiteral("/videos/fresh.mp4"), true, VideoRenderPattern::fill, 0);
        rig.player->stall();
        // Recovery works again after the reset: the fresh play is load 5 and the stall's replay is
        // load 6, attempt 1/3.
        QCOMPARE(rig.player->loadCount, 6);
        QCOMPARE(rig.player->path, QStringLiteral("/videos/fresh.mp4"));
        QVERIFY(traces.lines.contains(QStringLiteral(
            "[WallpaperWindow 4242] recovering from AVPlayerItemPlaybackStalled for fresh.mp4 (attempt 1/3)")));
    }

    // A play-once video that cannot be played ends there, once; a looping
    // one just stays given up until its group's interval.
    void givingUpOnAPlayOnceVideoEndsIt_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("gaveUp");
        // gaveUp is expected once for a play-once video and never for a looping one.
        QTest::newRow("plays once") << false << 1;
        QTest::newRow("loops") << true << 0;
    }
    void givingUpOnAPlayOnceVideoEndsIt()
    {
        QFETCH(bool, loop);
        QFETCH(int, gaveUp);
        Rig rig;
        TraceRecorder traces;
        QSignalSpy spy(rig.window.get(), &WallpaperWindow::gaveUp);
        QSignalSpy exhausted(rig.window.get(), &WallpaperWindow::recoveryExhausted);
        int ended = 0;
        rig.window->onEnded = [&] { ++ended; };
        rig.window->play(clip, loop, VideoRenderPattern::fill, 0);
        for (int i = 0; i < 3; ++i)
            rig.player->fail(QStringLiteral("no decoder"));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(exhausted.count(), 0);
        rig.player->fail(QStringLiteral("no decoder"));
        QCOMPARE(spy.count(), gaveUp);
        // recoveryExhausted fires once in both modes and carries the path that failed.
        QCOMPARE(exhausted.count(), 1);
        QCOMPARE(exhausted.first().first().toString(), clip);
        // Only a play-once video is treated as ended.
        QCOMPARE(traces.lines.contains(QStringLiteral("[WallpaperWindow 4242] treating clip.mp4 as ended")), gaveUp == 1);
        // Later triggers of the same video do not end it again, nor does a late end event.
        rig.player->stall();
        rig.player->finish();
        QCOMPARE(spy.count(), gaveUp);
        QCOMPARE(exhausted.count(), 1);
        // Giving up never calls onEnded, not even for the later finish.
        QCOMPARE(ended, 0);
    }

    // Whoever hears that recovery gave up may play another file in its place
    // (an original for its broken copy): that file plays, with its own
    // allowance of retries, and the first one has not ended.
    void aFileStartedWhenRecoveryGivesUpTakesOver_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::newRow("plays once") << false;
        QTest::newRow("loops") << true;
    }
    void aFileStartedWhenRecoveryGivesUpTakesOver()
    {
        QFETCH(bool, loop);
        Rig rig;
        const QString original = QStringLiteral("/videos/original.mp4");
        QSignalSpy spy(rig.window.get(), &WallpaperWindow::gaveUp);
        connect(rig.window.get(), &WallpaperWindow::recoveryExhausted, this, [&](const QString &path) {
            // Without this guard, the original's own exhaustion would start it again from this
            // handler.
            if (path == original)
                return;
            // The handler resets the count itself, as a caller starting a new video must.
            rig.window->consecutiveFailureCount = 0;
            rig.window->play(original, loop, VideoRenderPattern::fit, 0);
        });
        rig.window->play(clip, loop, VideoRenderPattern::fit, 0);
        // maxRecoveryAttempts + 1 failures use every retry and then exhaust recovery, which starts
        // the original.
        for (int i = 0; i <= WallpaperWindow::maxRecoveryAttempts; ++i)
            rig.player->fail(QStringLiteral("broken"));
        QCOMPARE(rig.player->path, original);
        QCOMPARE(rig.player->loop, loop);
        QCOMPARE(rig.window->currentURL(), original);
        // The broken clip is replaced instead of given up on, so gaveUp stays silent.
        QCOMPARE(spy.count(), 0);

        // The original is retried in its turn, and given up on as any video.
        for (int i = 0; i < WallpaperWindow::maxRecoveryAttempts; ++i)
            rig.player->fail(QStringLiteral("broken"));
        QCOMPARE(rig.player->path, original);
        QCOMPARE(spy.count(), 0);
        rig.player->fail(QStringLiteral("broken"));
        // The handler ignores the original, so only a play-once original reports gaveUp.
        QCOMPARE(spy.count(), loop ? 0 : 1);
    }

    void failureWithoutMessageSaysUnknownError()
    {
        Rig rig;
        TraceRecorder traces;
        rig.window->play(clip, true, VideoRenderPattern::fill, 0);
        // An empty message is traced as "unknown error".
        rig.player->fail(QString());
        QVERIFY(traces.contains(QStringLiteral("recovering from playback failed (unknown error) for clip.mp4")));
    }

    void eventsOfItemsItDoesNotOwnAreIgnored()
    {
        Rig rig;
        rig.window->play(clip, true, VideoRenderPattern::fill, 0);
        const PlayerItemId old = rig.player->item;
        // Playing the same clip again still creates a new item, so the old id becomes stale.
        rig.window->play(clip, true, VideoRenderPattern::fill, 0);
        rig.player->stall(old);
        rig.player->fail(QStringLiteral("late"), old);
        rig.player->stall(old + 1000); // another window's item
        // Stale and foreign item ids are ignored: no reload and no failure counted.
        QCOMPARE(rig.player->loadCount, 2);
        QCOMPARE(rig.window->consecutiveFailureCount, 0);

        // Before anything plays there is nothing to recover.
        Rig idle;
        // With nothing loaded, even a stall event leads to no load.
        idle.player->stall(1);
        QCOMPARE(idle.player->loadCount, 0);
    }

    void playOnceEndsExactlyOnce()
    {
        Rig rig;
        int ended = 0;
        rig.window->onEnded = [&] { ++ended; };
        rig.window->play(clip, false, VideoRenderPattern::fill, 0);
        const PlayerItemId item = rig.player->item;
        rig.player->finish();
        // The second finish names the same item and must not end it again.
        rig.player->finish(item);
        QCOMPARE(ended, 1);

        // A replay after a failure re-arms the end of the same video.
        rig.window->play(clip, false, VideoRenderPattern::fill, 0);
        // The failure's replay re-arms the end, so the next finish counts as a second end.
        rig.player->fail(QStringLiteral("x"));
        rig.player->finish();
        QCOMPARE(ended, 2);
    }

    void loopingNeverEnds()
    {
        Rig rig;
        int ended = 0;
        rig.window->onEnded = [&] { ++ended; };
        rig.window->play(clip, false, VideoRenderPattern::fill, 0);
        const PlayerItemId once = rig.player->item;
        // Switching the same clip to looping replaces the play-once item.
        rig.window->play(clip, true, VideoRenderPattern::fill, 0);
        rig.player->finish();
        // An end from the replaced play-once item is ignored as well.
        rig.player->finish(once); // the replaced play-once item
        QCOMPARE(ended, 0);
    }

    void appearanceSetsDim_data()
    {
        QTest::addColumn<AppAppearance>("mode");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<float>("dim");
        // Light and dark ignore the system; system mode follows it; dark dims to 0.35.
        QTest::newRow("light") << AppAppearance::light << true << 0.0f;
        QTest::newRow("dark") << AppAppearance::dark << false << 0.35f;
        QTest::newRow("system dark") << AppAppearance::system << true << 0.35f;
        QTest::newRow("system light") << AppAppearance::system << false << 0.0f;
    }

    void appearanceSetsDim()
    {
        QFETCH(AppAppearance, mode);
        QFETCH(bool, systemDark);
        QFETCH(float, dim);
        Rig rig(systemDark);
        rig.window->applyAppearanceMode(mode);
        QCOMPARE(rig.window->dimOpacity(), dim);
        QCOMPARE(rig.player->dimOpacity, dim);
        // In each row the window counts as dark exactly when it is dimmed.
        QCOMPARE(rig.window->isDarkAppearance(), dim > 0);
    }

    void darkThenLightClearsDim()
    {
        Rig rig;
        rig.window->applyAppearanceMode(AppAppearance::dark);
        QCOMPARE(rig.player->dimOpacity, 0.35f);
        rig.window->applyAppearanceMode(AppAppearance::light);
        // Going back to light clears the dim to 0.
        QCOMPARE(rig.player->dimOpacity, 0.0f);
    }

    void resizeMovesTheSurface()
    {
        Rig rig;
        // The resize moves both the surface and the window's own frame to the new rectangle.
        rig.window->resize(QRect(640, 0, 1280, 720));
        QCOMPARE(rig.surface->frame(), QRect(640, 0, 1280, 720));
        QCOMPARE(rig.window->frame(), QRect(640, 0, 1280, 720));
    }
};

QTEST_GUILESS_MAIN(WallpaperWindowTest)
#include "tst_wallpaper_window.moc"
