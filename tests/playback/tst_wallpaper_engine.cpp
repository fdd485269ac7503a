/*
 * Drives WallpaperEngine through fake displays, players, surfaces, appearance and clock, checking
 * how it keeps one window per display as displays are plugged, unplugged, swapped and resized. Rig
 * builds the engine over two displays, "11" (1920x1080 at the origin) and "22" (1280x1024 to its
 * right), and counts every onScreensChanged call. Each test changes the fake display list and then
 * reads back the engine's window list, the fake players and surfaces behind each window, and the
 * traces. The first test also checks DesktopIconsNotice, which watches the engine and records in
 * the defaults that its notification was shown.
 */
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktopNotifications.h"
#include "fakes/FakeUserDefaults.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakePlayer.h"
#include "fakes/FakeSystemAppearance.h"
#include "fakes/FakeWallpaperSurface.h"
#include "fakes/TraceRecorder.h"
#include "playback/DesktopIconsNotice.h"
#include "playback/WallpaperEngine.h"

#include <QPointer>
#include <QtTest>

#include <memory>

using namespace orvella;

namespace {

const QRect leftFrame(0, 0, 1920, 1080);
const QRect rightFrame(1920, 0, 1280, 1024);

// An engine over fake displays; the test plugs, unplugs and resizes them.
struct Rig
{
    // Defaults to the two-display layout; noDisplays passes an empty list to build an engine with
    // no windows.
    explicit Rig(const DisplayList &initial = {FakeDisplays::make(QStringLiteral("11"), leftFrame),
                                               FakeDisplays::make(QStringLiteral("22"), rightFrame)})
    {
        displays.setDisplays(initial);
        engine = std::make_unique<WallpaperEngine>(displays, players, surfaces, appearance, clock);
        // Set only after the engine is built, so whatever the constructor does is never counted;
        // the tests then count changes from the first layout onwards.
        engine->onScreensChanged = [this] { ++screensChangedCount; };
    }

    QStringList keys() const
    {
        QStringList list;
        // The keys come out in the engine's window order, so comparing them checks both which
        // windows exist and their order.
        for (const WallpaperWindow *window : engine->windows())
            list.append(window->screenID);
        return list;
    }

    FakePlayer *playerOf(const WallpaperWindow *window) const
    {
        // The downcast is valid only because every player here comes from FakePlayerFactory; the
        // same holds for the surface cast below.
        return static_cast<FakePlayer *>(&window->queuePlayer());
    }

    FakeWallpaperSurface *surfaceOf(const WallpaperWindow *window) const
    {
        return static_cast<FakeWallpaperSurface *>(&window->surface());
    }

    FakeClock clock;
    FakeDisplays displays;
    FakePlayerFactory players;
    FakeWallpaperSurfaceFactory surfaces;
    FakeSystemAppearance appearance;
    // Declared after the fakes passed to its constructor, so it is destroyed before any of them.
    std::unique_ptr<WallpaperEngine> engine;
    int screensChangedCount = 0;
};

} // namespace

class WallpaperEngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Going above a desktop's own backdrop hides its icons: said once, ever,
    // and only once a notification server took it.
    void hiddenIconsAreToldOnce()
    {
        Rig rig;
        FakeUserDefaults defaults;
        FakeDesktopNotifications notifications;
        // With no server, hiding icons must neither notify nor mark the notice as shown in the
        // defaults.
        notifications.serverRuns = false;
        DesktopIconsNotice notice(*rig.engine, defaults, notifications);
        FakeWallpaperSurface *left = rig.surfaceOf(rig.engine->windows().at(0));
        FakeWallpaperSurface *right = rig.surfaceOf(rig.engine->windows().at(1));
        left->setHidesDesktopIcons(true);
        // One hiding surface out of two is already enough for the engine to report hidden icons.
        QVERIFY(rig.engine->hidesDesktopIcons());
        QVERIFY(notifications.titles.isEmpty());
        QVERIFY(!defaults.boolValue(DesktopIconsNotice::shownKey));

        notifications.serverRuns = true;
        // A second surface starting to hide icons, once the server runs, is what triggers the
        // notice.
        right->setHidesDesktopIcons(true);
        QCOMPARE(notifications.titles, QStringList{QStringLiteral("Desktop icons are hidden while a video plays")});
        QVERIFY(defaults.boolValue(DesktopIconsNotice::shownKey));
        // Turning the left surface off and on again, and a fresh notice over the same defaults,
        // both leave the title count at one.
        left->setHidesDesktopIcons(false);
        left->setHidesDesktopIcons(true);
        DesktopIconsNotice later(*rig.engine, defaults, notifications); // a later launch
        QCOMPARE(notifications.titles.size(), 1);
    }

    void oneWindowPerDisplayInDisplayOrder()
    {
        Rig rig;
        QCOMPARE(rig.keys(), (QStringList{QStringLiteral("11"), QStringLiteral("22")}));
        QCOMPARE(rig.engine->windows().at(0)->frame(), leftFrame);
        QCOMPARE(rig.engine->windows().at(1)->frame(), rightFrame);
        QVERIFY(rig.surfaceOf(rig.engine->windows().at(1))->onScreen);
        QCOMPARE(rig.engine->window(QStringLiteral("22")), rig.engine->windows().at(1));
        // Rebuilding over an unchanged display set reports no change and creates no new surfaces.
        QVERIFY(!rig.engine->rebuildWindows());
        QCOMPARE(rig.surfaces.created.size(), 2);
    }

    void unplugRemovesOnlyThatWindow()
    {
        Rig rig;
        QPointer<WallpaperWindow> left = rig.engine->windows().at(0);
        QPointer<WallpaperWindow> right = rig.engine->windows().at(1);
        // Playing on the left window gives its player a load count of 1, so a later reload would
        // show up.
        rig.engine->windows().at(0)->play(QStringLiteral("/v/a.mp4"), true, VideoRenderPattern::fill, 0);

        rig.displays.unplug(QStringLiteral("22"));
        QCOMPARE(rig.keys(), QStringList{QStringLiteral("11")});
        // QPointer goes null once the engine deletes the window of the unplugged display.
        QVERIFY(!right);
        QCOMPARE(rig.engine->windows().at(0), left.data());
        QCOMPARE(rig.playerOf(left)->loadCount, 1); // untouched
        QCOMPARE(rig.screensChangedCount, 1);
    }

    void resolutionChangeResizesInPlace()
    {
        Rig rig;
        // Created before the resize so the trace lines it emits are captured.
        TraceRecorder traces;
        const auto before = rig.engine->windows();
        rig.displays.resize(QStringLiteral("22"), QRect(1920, 0, 2560, 1440));
        // Same window pointers in the same order: the window was resized in place, not replaced.
        QCOMPARE(rig.engine->windows(), before);
        QCOMPARE(before.at(1)->frame(), QRect(1920, 0, 2560, 1440));
        // A resize alone never counts as a change of screens.
        QCOMPARE(rig.screensChangedCount, 0);
        QCOMPARE(rig.surfaces.created.size(), 2);
        QVERIFY(traces.lines.contains(QStringLiteral(
            "[WallpaperEngine] resizing in place: 22 (1920, 0, 1280, 1024) -> (1920, 0, 2560, 1440)")));
        QVERIFY(traces.lines.contains(QStringLiteral("[WallpaperEngine] didChangeScreenParametersNotification: "
                                                     "[\"11=(0, 0, 1920, 1080)\", \"22=(1920, 0, 2560, 1440)\"]")));
    }

    void plugBackAppendsWithCurrentAppearance()
    {
        Rig rig;
        // Set before the unplug so the window built on replug has to pick up the stored mode.
        rig.engine->setWallpaperAppearanceMode(AppAppearance::dark);
        rig.displays.unplug(QStringLiteral("11"));
        rig.displays.plug(FakeDisplays::make(QStringLiteral("11"), leftFrame));
        // The replugged display's window is appended after "22", not restored to its old first
        // place.
        QCOMPARE(rig.keys(), (QStringList{QStringLiteral("22"), QStringLiteral("11")}));
        const WallpaperWindow *added = rig.engine->windows().at(1);
        QVERIFY(added->isDarkAppearance());
        QCOMPARE(rig.playerOf(added)->dimOpacity, 0.35f);
        QCOMPARE(added->frame(), leftFrame);
        QVERIFY(added->currentURL().isEmpty());
        // One change for the unplug and one for the plug.
        QCOMPARE(rig.screensChangedCount, 2);
    }

    void swapOfKeysInOneChangeReplacesBoth()
    {
        Rig rig;
        // Both keys change in one update, which counts as one change and leaves only the new
        // window.
        rig.displays.setDisplays({FakeDisplays::make(QStringLiteral("33"), leftFrame)});
        QCOMPARE(rig.keys(), QStringList{QStringLiteral("33")});
        QCOMPARE(rig.screensChangedCount, 1);
    }

    void noDisplays()
    {
        Rig rig(DisplayList{});
        QVERIFY(rig.engine->windows().isEmpty());
        QVERIFY(!rig.engine->rebuildWindows());
        // These must simply return with no windows at all.
        rig.engine->pauseAll();
        rig.engine->resumeVisible();
        rig.engine->reattachPlayers();

        Rig losing;
        // Losing both displays at once is still a single change.
        losing.displays.setDisplays({});
        QVERIFY(losing.engine->windows().isEmpty());
        QCOMPARE(losing.screensChangedCount, 1);
    }

    void systemSwitchOnlyFollowedInSystemMode_data()
    {
        QTest::addColumn<AppAppearance>("mode");
        QTest::addColumn<bool>("darkAfterSwitchToLight");
        // An explicit dark mode stays dark when the system turns light; system mode follows it.
        QTest::newRow("dark stays dark") << AppAppearance::dark << true;
        QTest::newRow("system follows") << AppAppearance::system << false;
    }

    void systemSwitchOnlyFollowedInSystemMode()
    {
        QFETCH(AppAppearance, mode);
        QFETCH(bool, darkAfterSwitchToLight);
        Rig rig;
        // The system is made dark before the mode is chosen, so both rows start with every window
        // dark.
        rig.appearance.set(true);
        rig.engine->setWallpaperAppearanceMode(mode);
        for (const WallpaperWindow *window : rig.engine->windows())
            QVERIFY(window->isDarkAppearance());
        rig.appearance.set(false);
        for (const WallpaperWindow *window : rig.engine->windows()) {
            QCOMPARE(window->isDarkAppearance(), darkAfterSwitchToLight);
            // Dim tracks darkness: 0.35 when dark, 0 when light.
            QCOMPARE(rig.playerOf(window)->dimOpacity, darkAfterSwitchToLight ? 0.35f : 0.0f);
        }
    }

    void lightModeIgnoresSwitchToDark()
    {
        Rig rig;
        rig.engine->setWallpaperAppearanceMode(AppAppearance::light);
        // Light mode stays undimmed even when the system turns dark.
        rig.appearance.set(true);
        for (const WallpaperWindow *window : rig.engine->windows())
            QCOMPARE(rig.playerOf(window)->dimOpacity, 0.0f);
    }

    void videoEndReportsTheScreenKeyAfterRebuilds()
    {
        Rig rig;
        QStringList ended;
        rig.engine->onVideoEnded = [&](const QString &key) { ended.append(key); };
        rig.displays.unplug(QStringLiteral("11"));
        // After this the windows are "22" then "44"; "11" no longer exists.
        rig.displays.plug(FakeDisplays::make(QStringLiteral("44"), leftFrame));
        for (WallpaperWindow *window : rig.engine->windows()) {
            // Play-once, so finish() counts as the video ending.
            window->play(QStringLiteral("/v/once.mp4"), false, VideoRenderPattern::fit, 0);
            rig.playerOf(window)->finish();
        }
        // Each end reports the key of the window that owns it now, in window order.
        QCOMPARE(ended, (QStringList{QStringLiteral("22"), QStringLiteral("44")}));
    }

    void pauseResumeAndReattach()
    {
        Rig rig;
        const auto windows = rig.engine->windows();
        for (WallpaperWindow *window : windows)
            window->play(QStringLiteral("/v/a.mp4"), true, VideoRenderPattern::fill, 0);
        // Covering window 1 schedules its debounced pause.
        rig.surfaceOf(windows.at(1))->setCovered(true);

        rig.engine->pauseAll();
        QVERIFY(!rig.playerOf(windows.at(0))->playing);
        QVERIFY(!rig.playerOf(windows.at(1))->playing);
        // pauseAll stops every player at once yet keeps the pending debounced pause scheduled.
        QVERIFY2(windows.at(1)->hasPendingPause(), "pending debounced pauses are left alone");

        rig.engine->resumeVisible();
        QVERIFY(rig.playerOf(windows.at(0))->playing);
        // resumeVisible restarts only the uncovered window.
        QVERIFY(!rig.playerOf(windows.at(1))->playing);

        rig.engine->pauseAll();
        rig.engine->reattachPlayers();
        // Every player is reattached once, paused or not, and afterwards only the visible one
        // plays again.
        QCOMPARE(rig.playerOf(windows.at(0))->reattachCount, 1);
        QCOMPARE(rig.playerOf(windows.at(1))->reattachCount, 1);
        QVERIFY(rig.playerOf(windows.at(0))->playing);
        QVERIFY(!rig.playerOf(windows.at(1))->playing);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(WallpaperEngineTest)
#include "tst_wallpaper_engine.moc"
