/*
 * Exercises WallpaperEngine end to end against the real platform services from makePlatform on an
 * X display, checking the result through screenshots, libmpv's playback state and X window
 * properties. initTestCase writes every fixture video into a temporary folder and records the
 * primary screen's geometry. Each test builds a fresh engine over the shared services, and cleanup
 * drops the engine and any cover windows after each one. Helpers ask the X server directly through
 * xcb or drive external tools (xprop, xdotool, xrandr, xwininfo) through run. Tests that reshape
 * the display rely on cleanupTestCase to restore the monitors and mode afterwards.
 */
#include "fakes/TraceRecorder.h"
#include "fakes/VideoFixtures.h"
#include "platform/PlatformServices.h"
#include "platform/MakePlatform.h"
#include "platform/linux/MpvPlayer.h"
#include "platform/linux/SwscaleDim.h"
#include "playback/WallpaperEngine.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace orvella;

namespace {

// Generous bounds: the machine is shared and Xvfb draws in software.
constexpr int startBoundMs = 30000;
// startBoundMs limits the wait for a first playback to get going; changeBoundMs limits the wait
// for a reaction to a later change such as visibility, pausing, a dim or new geometry.
constexpr int changeBoundMs = 15000;

// Runs a tool to completion and returns its standard output. A program that does not start, or
// runs past 20 s, yields an empty string. The exit code is not looked at, so callers that need a
// result check the text.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Window id 0 grabs the whole composed desktop, so covering windows and the wallpaper appear
// together as a user would see them.
QImage grabDesktop()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// Peak signal-to-noise ratio in dB over the red, green and blue of two
// pictures of one size, the second scaled by `keep` (as a dim would).
double psnr(const QImage &shown, const QImage &expected, double keep = 1.0)
{
    // A mismatch in size or an empty grab scores 0, below every bound used, so such a grab fails
    // the waits.
    if (shown.size() != expected.size() || shown.isNull())
        return 0;
    double squares = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            const int shownChannels[] = {qRed(a), qGreen(a), qBlue(a)};
            const int expectedChannels[] = {qRed(b), qGreen(b), qBlue(b)};
            for (int c = 0; c < 3; ++c) {
                // The reference is scaled before comparing: with keep 0.65, an expected channel of
                // 200 counts as 130.
                const double difference = shownChannels[c] - expectedChannels[c] * keep;
                squares += difference * difference;
            }
        }
    }
    // Mean of the squared errors over every pixel and all three channels.
    const double meanSquare = squares / (3.0 * shown.width() * shown.height());
    // Identical pictures would make log10 infinite, so they score a fixed 99 dB. A mean square of
    // 32.5 gives 10·log10(65025/32.5), about 33 dB.
    return meanSquare <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / meanSquare);
}

// From the root down, every window that takes pointer input at its position.
QList<quint32> windowsUnderPointer()
{
    QList<quint32> path;
    // Each call opens and closes its own connection to the default display, so nothing is kept
    // between calls.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    // Starts from the first screen's root window. The root itself is never added, so an empty
    // result means the pointer sits directly over the root.
    xcb_window_t window = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    while (window != XCB_WINDOW_NONE) {
        xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, window), nullptr);
        // Each step asks which child of the current window holds the pointer. The walk ends when
        // there is no such child or when the query fails.
        window = reply ? reply->child : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        if (window != XCB_WINDOW_NONE)
            path.append(window);
    }
    xcb_disconnect(c);
    return path;
}

// Lists only the direct children of a window, in the order the X server reports them. A failed
// query gives an empty list.
QList<quint32> childrenOf(quint32 parent)
{
    QList<quint32> list;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    xcb_query_tree_reply_t *reply = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
    if (reply) {
        const xcb_window_t *children = xcb_query_tree_children(reply);
        for (int i = 0; i < xcb_query_tree_children_length(reply); ++i)
            list.append(children[i]);
    }
    std::free(reply);
    xcb_disconnect(c);
    return list;
}

// The tests read libmpv's own state (currentTime, mpvPaused), which the generic player interface
// does not offer, so the Linux player type is assumed here.
MpvPlayer &mpvOf(WallpaperWindow *window)
{
    return static_cast<MpvPlayer &>(window->queuePlayer());
}

// A plain application window at an exact place, without decorations.
std::unique_ptr<QWidget> coverWindow(const QRect &geometry)
{
    // A frameless top-level window, so the window manager puts no frame around it and it covers
    // exactly the given rectangle.
    auto widget = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    // Keeping the system background and auto-filling makes the window paint opaquely, so it truly
    // hides the wallpaper in screenshots and in visibility checks.
    widget->setAttribute(Qt::WA_NoSystemBackground, false);
    widget->setAutoFillBackground(true);
    widget->setGeometry(geometry);
    // Shown at once. Callers wait for it to be exposed, or poll the wallpaper's state, before
    // relying on the cover.
    widget->show();
    return widget;
}

} // namespace

// The real thing on a virtual display: X11 windows at the desktop layer,
// libmpv drawing into them, openbox managing the windows that cover them.
class WallpaperX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests and builds every fixture up front, so a failure here stops the
    // whole run before any display test.
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(VideoFixtures::testPattern(path(QStringLiteral("moving.mp4")), 320, 180, 4, 15));
        QVERIFY(VideoFixtures::testPattern(path(QStringLiteral("short.mp4")), 160, 90, 1, 10));
        QVERIFY(VideoFixtures::colourSequence(path(QStringLiteral("grey.mp4")), {QStringLiteral("0xC8C8C8")}, 2));
        QVERIFY(VideoFixtures::colourSequence(path(QStringLiteral("tint.mp4")), {QStringLiteral("0xC86432")}, 2));
        QVERIFY(VideoFixtures::colourSequence(path(QStringLiteral("red-blue.mp4")),
                                              {QStringLiteral("red"), QStringLiteral("blue")}, 0.5));
        // broken.mp4 is 64 KiB of random bytes, which gives the undecodable-file test a file that
        // cannot be played.
        QFile broken(path(QStringLiteral("broken.mp4")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        QByteArray noise(64 * 1024, '\0');
        for (char &byte : noise)
            byte = char(QRandomGenerator::global()->bounded(256));
        broken.write(noise);
        broken.close();

        // The services must outlive every engine, because makeEngine hands out references to their
        // members.
        services = makePlatform();
        // Captured once. Later tests compare frames against it, and cleanupTestCase restores the
        // display mode from it.
        screen = QGuiApplication::primaryScreen()->geometry();

        // One still picture at the display's size, and FFmpeg's own exact
        // conversion of it to RGB: what the wallpaper should show.
        const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        // Encodes one testsrc2 frame, repeated for 2 s, as H.264 at CRF 12 with BT.709
        // limited-range colour, so every shown frame is the same picture.
        QVERIFY(VideoFixtures::ffmpeg(
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc2=size=%1:rate=10:duration=0.1,loop=loop=-1:size=1").arg(size),
             QStringLiteral("-t"), QStringLiteral("2"), QStringLiteral("-vf"),
             QStringLiteral("scale=out_color_matrix=bt709:out_range=tv"), QStringLiteral("-colorspace"),
             QStringLiteral("bt709"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-crf"),
             QStringLiteral("12"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")},
            path(QStringLiteral("still.mp4"))));
        // Decodes the first frame to RGB with accurate rounding and full chroma interpolation.
        // This gives the reference PNG that pictureMatchesTheDecodedFrame compares screenshots
        // against.
        QVERIFY(VideoFixtures::ffmpeg(
            {QStringLiteral("-i"), path(QStringLiteral("still.mp4")), QStringLiteral("-frames:v"), QStringLiteral("1"),
             QStringLiteral("-vf"),
             QStringLiteral("scale=in_color_matrix=bt709:in_range=tv:flags=bicubic+accurate_rnd+full_chroma_int"
                            "+full_chroma_inp,format=rgb24")},
            path(QStringLiteral("still.png"))));
    }

    // Runs after every test, failed ones included, so no cover window or engine from one test
    // leaks into the next.
    void cleanup()
    {
        covers.clear();
        engine.reset();
    }

    // Leaves the virtual display as it was for the tests that follow, even
    // when a display test failed half way.
    void cleanupTestCase()
    {
        // Removes the monitors that eachDisplayHasItsOwnWindowAndVisibility adds. When they are
        // already gone, xrandr's failure is ignored, because run does not check exit codes.
        run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("orvella-right")});
        run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("orvella-left")});
        // Sets the mode back to the resolution recorded at start, undoing followsADisplayResize.
        run(QStringLiteral("xrandr"), {QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--mode"),
                                       QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height())});
    }

    void playsAtTheDesktopLayerAndLetsClicksThrough()
    {
        engine = makeEngine();
        // The engine opens one wallpaper window per Qt screen.
        QCOMPARE(engine->windows().size(), QGuiApplication::screens().size());
        WallpaperWindow *window = engine->windows().first();
        QCOMPARE(window->frame(), screen);
        // Arguments after the path are looping, the render pattern and the start offset.
        window->play(path(QStringLiteral("moving.mp4")), true, VideoRenderPattern::fill, 0);
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), changeBoundMs);
        // Waits until libmpv has advanced past 0.3 s, so the screenshots below come from real
        // playback and not from the first frame.
        QTRY_VERIFY_WITH_TIMEOUT(mpvOf(window).currentTime() > 0.3, startBoundMs);

        const QImage first = grabDesktop();
        QTest::qWait(800);
        const QImage second = grabDesktop();
        // Two grabs 800 ms apart differ only if frames keep arriving on screen.
        QVERIFY2(first != second, "the picture does not move");
        // Checks two points, so a picture that is dark in one place still passes, while a black
        // desktop fails.
        QVERIFY2(qGray(second.pixel(screen.center())) > 0 || qGray(second.pixel(10, 10)) > 0, "nothing drawn");

        // After the displays wake the players are re-attached and go on.
        engine->reattachPlayers();
        const double before = mpvOf(window).currentTime();
        QTRY_VERIFY_WITH_TIMEOUT(mpvOf(window).currentTime() > before + 0.3, changeBoundMs);
        const QImage third = grabDesktop();
        QTest::qWait(800);
        QVERIFY2(grabDesktop() != third, "the picture stopped after re-attaching");

        // The surface's native handle is the X window id that xprop inspects.
        const QString id = QString::number(window->surface().nativeHandle());
        const QString properties = run(QStringLiteral("xprop"), {QStringLiteral("-id"), id});
        // On every desktop: the window manager may say so with the desktop
        // number for all desktops instead of the sticky state.
        for (const char *expected : {"_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_STATE_BELOW", "_NET_WM_DESKTOP(CARDINAL) = 4294967295",
                                     "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "accepts input or input focus: False"})
            QVERIFY2(properties.contains(QLatin1String(expected)), expected);

        // The pointer over the wallpaper is over no window of ours or mpv's,
        // nor a window manager's frame around it: with no desktop window,
        // clicks reach the root window (the window manager's desktop menu).
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(screen.center().x()),
                                        QString::number(screen.center().y())});
        // With the pointer at the display's centre, nothing may lie between the root and the
        // pointer. This checks that the window, its children and any frame all let input through.
        const QList<quint32> path = windowsUnderPointer();
        const quint32 ours = quint32(window->surface().nativeHandle());
        QVERIFY2(!path.contains(ours), "the wallpaper takes the pointer");
        // Children include the window libmpv renders into, which must also pass input through.
        for (const quint32 child : childrenOf(ours))
            QVERIFY2(!path.contains(child), "the player's window takes the pointer");
        QVERIFY2(path.isEmpty(), "something over the wallpaper takes the pointer");
    }

    void coveredDisplayPausesAndUncoveredResumes()
    {
        engine = makeEngine();
        WallpaperWindow *window = engine->windows().first();
        window->play(path(QStringLiteral("moving.mp4")), true, VideoRenderPattern::fill, 0);
        QTRY_VERIFY_WITH_TIMEOUT(mpvOf(window).currentTime() > 0.3, startBoundMs);

        // Half the display covered: still visible, still playing.
        QRect left = screen;
        // For a 1024 pixel wide screen, left spans x 0 to 511, and right starts at 512 with width
        // 512, because setLeft keeps the right edge.
        left.setWidth(screen.width() / 2);
        QRect right = screen;
        right.setLeft(left.right() + 1);
        covers.push_back(coverWindow(left));
        QVERIFY(QTest::qWaitForWindowExposed(covers.back().get()));
        // Waits longer than a pause would take, to show that a half cover leaves the wallpaper
        // visible and playing.
        QTest::qWait(1500);
        QVERIFY(window->isVisible());
        QVERIFY(!mpvOf(window).mpvPaused());

        // Both halves: the union covers it, so it pauses after the debounce.
        covers.push_back(coverWindow(right));
        // Neither cover alone hides the display; only their union does, so visibility must come
        // from the combined region.
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), changeBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(mpvOf(window).mpvPaused(), changeBoundMs);
        // While paused the position must not move at all, so an exact comparison after a second
        // holds.
        const double frozen = mpvOf(window).currentTime();
        QTest::qWait(1000);
        QCOMPARE(mpvOf(window).currentTime(), frozen);

        // Windows on another desktop do not cover it.
        run(QStringLiteral("xdotool"), {QStringLiteral("set_desktop"), QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), changeBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(!mpvOf(window).mpvPaused(), changeBoundMs);
        run(QStringLiteral("xdotool"), {QStringLiteral("set_desktop"), QStringLiteral("0")});
        // Back on desktop 0 the two covers hide it again.
        QTRY_VERIFY_WITH_TIMEOUT(mpvOf(window).mpvPaused(), changeBoundMs);

        // Nor does a minimised one.
        run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(covers.back()->winId())});
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), changeBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(mpvOf(window).currentTime() != frozen, changeBoundMs);
        QVERIFY(!mpvOf(window).mpvPaused());
    }

    void loopsWithoutABlackFlash()
    {
        engine = makeEngine();
        WallpaperWindow *window = engine->windows().first();
        window->play(path(QStringLiteral("red-blue.mp4")), true, VideoRenderPattern::fill, 0);
        QTRY_VERIFY_WITH_TIMEOUT(mpvOf(window).currentTime() > 0.1, startBoundMs);
        // Samples only one pixel, because grabbing a 1 by 1 area is quick enough to catch a single
        // dark frame at the loop point.
        const QPoint centre = screen.center();
        QScreen *display = QGuiApplication::primaryScreen();
        // Sample the middle of the display across several loop points (1 s each).
        QElapsedTimer watch;
        watch.start();
        int samples = 0;
        int reds = 0;
        int blues = 0;
        // Every sample, taken about every 20 ms for 3.5 s, must be clearly red or clearly blue.
        // Any dark sample fails at once.
        while (watch.elapsed() < 3500) {
            const QRgb pixel = display->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage().pixel(0, 0);
            QVERIFY2(qRed(pixel) > 100 || qBlue(pixel) > 100, "a dark frame at the loop point");
            reds += qRed(pixel) > 100 ? 1 : 0;
            blues += qBlue(pixel) > 100 ? 1 : 0;
            ++samples;
            QTest::qWait(20);
        }
        // Makes sure enough samples were taken for the check to mean something. Seeing both
        // colours shows the clip actually played through its changes.
        QVERIFY(samples > 20);
        QVERIFY2(reds > 0 && blues > 0, "the video did not play through");
    }

    void startOffsetSeeksIntoTheVideo()
    {
        engine = makeEngine();
        WallpaperWindow *window = engine->windows().first();
        // Waits for the window before playing, so the seek is made on a window already on screen.
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), changeBoundMs);
        window->play(path(QStringLiteral("moving.mp4")), true, VideoRenderPattern::fill, 50);
        // Pausing straight after play keeps the position where the seek put it, so the check does
        // not race ongoing playback.
        window->queuePlayer().pause(); // hold the position the seek lands on
        // An offset of 50 must land within 0.2 s of the 2.0 s mark.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(mpvOf(window).currentTime() - 2.0) < 0.2, startBoundMs);
    }

    void playOnceEndsExactlyOnce()
    {
        engine = makeEngine();
        QStringList ended;
        // Collects the key of every window whose clip ended.
        engine->onVideoEnded = [&](const QString &key) { ended.append(key); };
        WallpaperWindow *window = engine->windows().first();
        window->play(path(QStringLiteral("short.mp4")), false, VideoRenderPattern::fit, 0);
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, startBoundMs);
        // The end is reported under the key of the screen that played it.
        QCOMPARE(ended.first(), window->screenID);
        // Waits 1.5 s more to show that no second end is reported, and that the player has stopped
        // (rate 0).
        QTest::qWait(1500);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(window->queuePlayer().rate(), 0.0);
    }

    void undecodableFileGivesUpAfterThreeReplays()
    {
        // Records trace output for the duration of the test, so the give-up message can be matched
        // word for word.
        TraceRecorder traces;
        engine = makeEngine();
        WallpaperWindow *window = engine->windows().first();
        window->play(path(QStringLiteral("broken.mp4")), true, VideoRenderPattern::fill, 0);
        const QString givingUp = QStringLiteral("[WallpaperWindow ") + window->screenID
            + QStringLiteral("] giving up recovery for broken.mp4 after 3 attempts");
        QTRY_VERIFY_WITH_TIMEOUT(traces.lines.contains(givingUp), startBoundMs);
        // Four failures in all: the first play and three replays, after which the window stops
        // trying.
        QCOMPARE(window->consecutiveFailureCount, 4);
        // Given up means idle: no further attempts pile up.
        QTest::qWait(1000);
        QCOMPARE(window->consecutiveFailureCount, 4);
        QCOMPARE(window->queuePlayer().rate(), 0.0);
    }

    // Each row gives a clip and the colour it shows undimmed. The dim test scales that colour.
    void darkAppearanceDimsThePicture_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QColor>("light");
        QTest::newRow("grey") << QStringLiteral("grey.mp4") << QColor(200, 200, 200);
        // Colour too: the chroma has to shrink with the luma, or the dim shifts hues.
        QTest::newRow("colour") << QStringLiteral("tint.mp4") << QColor(200, 100, 50);
    }
    void darkAppearanceDimsThePicture()
    {
        QFETCH(QString, clip);
        QFETCH(QColor, light);
        // Without a GPU the conversion itself dims, at no cost; this build must reach it.
        QVERIFY(SwscaleDim::available());
        engine = makeEngine();
        // Starts in light mode, so the first check sees the undimmed colour.
        engine->setWallpaperAppearanceMode(AppAppearance::light);
        WallpaperWindow *window = engine->windows().first();
        window->play(path(clip), true, VideoRenderPattern::fill, 0);
        QTRY_VERIFY_WITH_TIMEOUT(mpvOf(window).currentTime() > 0.2, startBoundMs);
        const QPoint centre = screen.center();
        // Allows 8 levels per channel. With the colour row dimmed, the targets are 130, 65 and
        // 32.5.
        const auto near = [&](double keep) {
            const QColor shown(grabDesktop().pixel(centre));
            return qAbs(shown.red() - light.red() * keep) <= 8 && qAbs(shown.green() - light.green() * keep) <= 8
                && qAbs(shown.blue() - light.blue() * keep) <= 8;
        };
        // Each mode change must be reached again within the bound, including the return to light
        // mode.
        QTRY_VERIFY_WITH_TIMEOUT(near(1.0), changeBoundMs);

        // Black at 0.35 over the picture leaves 65 % of each colour.
        engine->setWallpaperAppearanceMode(AppAppearance::dark);
        QTRY_VERIFY_WITH_TIMEOUT(near(0.65), changeBoundMs);

        engine->setWallpaperAppearanceMode(AppAppearance::light);
        QTRY_VERIFY_WITH_TIMEOUT(near(1.0), changeBoundMs);
    }

    // The fast conversion stays faithful: a screenshot of a known frame
    // against FFmpeg's exact conversion of it (about 33 dB for this pattern of
    // hard colour edges; a wrong colour matrix or range scores 24 to 27 dB).
    void pictureMatchesTheDecodedFrame()
    {
        // The reference PNG was made at the screen's size, so a mismatch would make every score 0.
        const QImage expected(path(QStringLiteral("still.png")));
        QCOMPARE(expected.size(), screen.size());
        engine = makeEngine();
        engine->setWallpaperAppearanceMode(AppAppearance::light);
        WallpaperWindow *window = engine->windows().first();
        window->play(path(QStringLiteral("still.mp4")), true, VideoRenderPattern::fill, 0);
        QTRY_VERIFY_WITH_TIMEOUT(mpvOf(window).currentTime() > 0.3, startBoundMs);
        // 31 dB sits between the roughly 33 dB of a faithful conversion and the 24 to 27 dB of a
        // wrong colour matrix or range.
        constexpr double bound = 31.0;
        QTRY_VERIFY_WITH_TIMEOUT(psnr(grabDesktop(), expected) >= bound, changeBoundMs);
        engine->setWallpaperAppearanceMode(AppAppearance::dark);
        // In dark mode the same frame is compared against the reference scaled to 65 %.
        QTRY_VERIFY_WITH_TIMEOUT(psnr(grabDesktop(), expected, 0.65) >= bound, changeBoundMs);
    }

    void eachDisplayHasItsOwnWindowAndVisibility()
    {
        // Two monitors side by side on the one virtual screen.
        const QString output = QGuiApplication::primaryScreen()->name();
        const int half = screen.width() / 2;
        const QString height = QString::number(screen.height());
        // In xrandr's monitor syntax, width/mm x height/mm+x+y. The left half is bound to the real
        // output and the right half to none.
        run(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("orvella-left"),
                                       QStringLiteral("%1/200x%2/200+0+0").arg(half).arg(height), output});
        run(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("orvella-right"),
                                       QStringLiteral("%1/200x%2/200+%1+0").arg(half).arg(height), QStringLiteral("none")});
        // Waits until Qt reports both monitors as screens before building the engine.
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 2, changeBoundMs);

        engine = makeEngine();
        int screensChanged = 0;
        engine->onScreensChanged = [&] { ++screensChanged; };
        // One window per monitor, each with its own key and its own half of the screen.
        QCOMPARE(engine->windows().size(), 2);
        WallpaperWindow *left = engine->windows().at(0);
        WallpaperWindow *right = engine->windows().at(1);
        QVERIFY(left->screenID != right->screenID);
        QCOMPARE(left->frame(), QRect(0, 0, half, screen.height()));
        QCOMPARE(right->frame(), QRect(half, 0, half, screen.height()));
        for (WallpaperWindow *window : {left, right})
            window->play(path(QStringLiteral("moving.mp4")), true, VideoRenderPattern::fill, 0);
        // Both players must be well into playback before either is covered.
        QTRY_VERIFY_WITH_TIMEOUT(mpvOf(left).currentTime() > 0.3 && mpvOf(right).currentTime() > 0.3, startBoundMs);

        // Covering the left display pauses only the left window.
        covers.push_back(coverWindow(left->frame()));
        QTRY_VERIFY_WITH_TIMEOUT(mpvOf(left).mpvPaused(), changeBoundMs);
        QVERIFY(right->isVisible());
        QVERIFY(!mpvOf(right).mpvPaused());
        const double rightTime = mpvOf(right).currentTime();
        // The right player keeps advancing while the left one is paused.
        QTRY_VERIFY_WITH_TIMEOUT(mpvOf(right).currentTime() != rightTime, changeBoundMs);

        // Unplugging the right display drops its window; the left one stays.
        QPointer<WallpaperWindow> kept = left;
        run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("orvella-right")});
        QTRY_COMPARE_WITH_TIMEOUT(engine->windows().size(), 1, changeBoundMs);
        QCOMPARE(engine->windows().first(), kept.data());
        // Dropping one display must report exactly one screens change.
        QCOMPARE(screensChanged, 1);

        // Back to the whole screen as one display (a new key: a new window).
        run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("orvella-left")});
        // After the last monitor goes, the remaining window must end up with the whole screen as
        // its frame.
        QTRY_COMPARE_WITH_TIMEOUT(engine->windows().first()->frame(), screen, changeBoundMs);
        QCOMPARE(engine->windows().size(), 1);
    }

    // Last: it changes the virtual display's size and puts it back.
    void followsADisplayResize()
    {
        engine = makeEngine();
        int screensChanged = 0;
        engine->onScreensChanged = [&] { ++screensChanged; };
        WallpaperWindow *window = engine->windows().first();
        const QString output = QGuiApplication::primaryScreen()->name();
        const QString original = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());

        // Declares an 800 by 600 mode, adds it to the primary output and switches to it.
        run(QStringLiteral("xrandr"), {QStringLiteral("--newmode"), QStringLiteral("orvella-800x600"), QStringLiteral("0"),
                                       QStringLiteral("800"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                       QStringLiteral("600"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
        run(QStringLiteral("xrandr"), {QStringLiteral("--addmode"), output, QStringLiteral("orvella-800x600")});
        run(QStringLiteral("xrandr"), {QStringLiteral("--output"), output, QStringLiteral("--mode"), QStringLiteral("orvella-800x600")});
        // The engine's frame must follow the new size.
        QTRY_COMPARE_WITH_TIMEOUT(window->frame(), QRect(0, 0, 800, 600), changeBoundMs);
        const QString id = QString::number(window->surface().nativeHandle());
        // The X window itself must be resized too, as xwininfo reports it.
        QTRY_VERIFY_WITH_TIMEOUT(run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains(QStringLiteral("Width: 800")),
                                 changeBoundMs);
        // A resize keeps the same display and the same window, and does not fire onScreensChanged.
        QCOMPARE(engine->windows().size(), 1);
        QCOMPARE(engine->windows().first(), window);

        // Puts back the recorded mode. The frame must return to the original screen geometry.
        run(QStringLiteral("xrandr"), {QStringLiteral("--output"), output, QStringLiteral("--mode"), original});
        QTRY_COMPARE_WITH_TIMEOUT(window->frame(), screen, changeBoundMs);
        QCOMPARE(screensChanged, 0);
    }

private:
    // Every fixture lives in the temporary folder, which is deleted when the test object is
    // destroyed.
    QString path(const QString &name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    // Builds a new engine over the shared services. It is only valid after initTestCase has
    // created them.
    std::unique_ptr<WallpaperEngine> makeEngine() const
    {
        return std::make_unique<WallpaperEngine>(*services->displays, *services->playerFactory,
                                                 *services->wallpaperSurfaces, *services->systemAppearance,
                                                 *services->clock);
    }

    std::unique_ptr<PlatformServices> services;
    // Owned here, so cleanup can destroy it between tests.
    std::unique_ptr<WallpaperEngine> engine;
    // Cover windows opened by a test. Cleared in cleanup so they do not hide the next test's
    // wallpaper.
    std::vector<std::unique_ptr<QWidget>> covers;
    // The primary screen's geometry as it was at start. Tests compare against it and
    // cleanupTestCase restores it.
    QRect screen;
};

// Runs the private slots as tests in declaration order, which keeps followsADisplayResize last.
QTEST_MAIN(WallpaperX11Test)
#include "tst_wallpaper_x11.moc"
