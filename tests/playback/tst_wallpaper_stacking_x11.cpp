#include "fakes/VideoFixtures.h"
#include "platform/PlatformServices.h"
#include "platform/MakePlatform.h"
#include "platform/linux/MpvPlayer.h"
#include "playback/WallpaperEngine.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace orvella;

namespace {

constexpr int startBoundMs = 30000;
constexpr int changeBoundMs = 15000;

template <typename T>
struct Owned
{
    explicit Owned(T *p)
        : value(p)
    {
    }
    ~Owned() { std::free(value); }
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;
    T *operator->() const { return value; }
    explicit operator bool() const { return value != nullptr; }
    T *value;
};

// The test's own connection: makes the other desktop's windows and reads
// what the server holds.
class X
{
public:
    X()
        : c(xcb_connect(nullptr, nullptr))
        , screen(xcb_setup_roots_iterator(xcb_get_setup(c)).data)
    {
    }
    ~X() { xcb_disconnect(c); }

    xcb_atom_t atom(const char *name)
    {
        Owned<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // A mapped window of the given EWMH type, painted in one colour, that
    // wants button presses; ARGB (depth 32, `rgb` with its alpha) when `argb`.
    xcb_window_t window(const char *type, const QRect &frame, quint32 rgb, bool argb = false)
    {
        const xcb_window_t id = xcb_generate_id(c);
        xcb_visualid_t visual = screen->root_visual;
        uint8_t depth = screen->root_depth;
        xcb_colormap_t colormap = XCB_COPY_FROM_PARENT;
        if (argb) {
            for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
                if (d.data->depth != 32)
                    continue;
                auto v = xcb_depth_visuals_iterator(d.data);
                if (v.rem) {
                    visual = v.data->visual_id;
                    depth = 32;
                }
            }
            colormap = xcb_generate_id(c);
            xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
        }
        const quint32 values[] = {rgb, 0, XCB_EVENT_MASK_BUTTON_PRESS, colormap};
        xcb_create_window(c, depth, id, screen->root, int16_t(frame.x()), int16_t(frame.y()), uint16_t(frame.width()),
                          uint16_t(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
        const xcb_atom_t kind = atom(type);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &kind);
        xcb_map_window(c, id);
        xcb_flush(c);
        return id;
    }

    void setStrutTop(xcb_window_t window, int height, int width)
    {
        const quint32 strut[12] = {0, 0, quint32(height), 0, 0, 0, 0, 0, 0, quint32(width - 1), 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                            12, strut);
        xcb_flush(c);
    }

    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(c, window);
        xcb_flush(c);
    }

    QList<xcb_window_t> managedClients()
    {
        QList<xcb_window_t> list;
        Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr));
        if (!reply)
            return list;
        const auto *data = static_cast<const xcb_window_t *>(xcb_get_property_value(reply.value));
        for (int i = 0; i < xcb_get_property_value_length(reply.value) / 4; ++i)
            list.append(data[i]);
        return list;
    }

    xcb_window_t parentOf(xcb_window_t window)
    {
        Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        return tree ? tree->parent : xcb_window_t(XCB_NONE);
    }

    // The window's top-level ancestor (its frame, if managed).
    xcb_window_t topLevel(xcb_window_t window)
    {
        for (int i = 0; i < 8; ++i) {
            const xcb_window_t parent = parentOf(window);
            if (parent == screen->root || parent == XCB_NONE)
                return window;
            window = parent;
        }
        return window;
    }

    // Position of the window's top-level among the root's children, bottom = 0.
    int stackIndex(xcb_window_t window)
    {
        const xcb_window_t top = topLevel(window);
        Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr));
        if (!tree)
            return -1;
        const xcb_window_t *children = xcb_query_tree_children(tree.value);
        for (int i = 0; i < xcb_query_tree_children_length(tree.value); ++i) {
            if (children[i] == top)
                return i;
        }
        return -1;
    }

    // Raises a top-level window as a window manager would on a click.
    void raise(xcb_window_t window)
    {
        const quint32 above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, topLevel(window), XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_flush(c);
    }

    // From the root down, every window that takes pointer input at its position.
    QList<xcb_window_t> pointerPath()
    {
        QList<xcb_window_t> path;
        xcb_window_t window = screen->root;
        while (window != XCB_NONE) {
            Owned<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(c, xcb_query_pointer(c, window), nullptr));
            window = reply ? reply->child : xcb_window_t(XCB_NONE);
            if (window != XCB_NONE)
                path.append(window);
        }
        return path;
    }

    // The button of the first press on `window` among the queued events; 0 if none.
    int buttonPressedOn(xcb_window_t window)
    {
        xcb_flush(c);
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            int button = 0;
            if ((event->response_type & ~0x80) == XCB_BUTTON_PRESS) {
                const auto *press = reinterpret_cast<xcb_button_press_event_t *>(event);
                if (press->event == window)
                    button = press->detail;
            }
            std::free(event);
            if (button)
                return button;
        }
        return 0;
    }

    bool compositing()
    {
        Owned<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom("_NET_WM_CM_S0")), nullptr));
        return owner && owner->owner != XCB_NONE;
    }

    xcb_connection_t *c;
    xcb_screen_t *screen;
};

MpvPlayer &mpvOf(WallpaperWindow *window)
{
    return static_cast<MpvPlayer &>(window->queuePlayer());
}

void xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(10000);
}

QRgb pixelAt(const QPoint &point)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixel(0, 0);
}

} // namespace

// The wallpaper among other desktops' windows on a real X server with a
// window manager (openbox): desktop windows with icons, panels, compositors.
class WallpaperStackingX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        // Blue and grey: never the desktop window's green.
        QVERIFY(VideoFixtures::colourSequence(folder.filePath(QStringLiteral("clip.mp4")),
                                              {QStringLiteral("0x2040C0"), QStringLiteral("0x808080")}, 1));
        services = makePlatform();
        screen = QGuiApplication::primaryScreen()->geometry();
    }

    void cleanup()
    {
        covers.clear();
        engine.reset();
        for (const xcb_window_t window : std::as_const(made))
            x.destroy(window);
        made.clear();
        if (compositor) {
            compositor->terminate();
            compositor->waitForFinished(5000);
            compositor.reset();
        }
    }

    // A desktop window that paints its own backdrop (and icons) over the
    // whole display: the video can only be seen above it, and every click
    // still reaches it through the wallpaper.
    void opaqueDesktopWindowGetsTheClicksAndStaysBelow()
    {
        const xcb_window_t desktop = desktopWindow();
        startPlaying();
        WallpaperWindow *window = engine->windows().first();
        const xcb_window_t ours = xcb_window_t(window->surface().nativeHandle());

        QTRY_VERIFY_WITH_TIMEOUT(x.stackIndex(ours) > x.stackIndex(desktop), changeBoundMs);
        QCOMPARE(x.parentOf(ours), x.screen->root); // no window manager's frame around it
        QTRY_VERIFY_WITH_TIMEOUT(qGreen(pixelAt(screen.center())) < 150, changeBoundMs);
        QVERIFY(window->surface().hidesDesktopIcons());
        QVERIFY(engine->hidesDesktopIcons());

        const QPoint spot = screen.center();
        xdotool({QStringLiteral("mousemove"), QString::number(spot.x()), QString::number(spot.y())});
        const QList<xcb_window_t> path = x.pointerPath();
        QVERIFY2(!path.contains(ours), "the wallpaper takes the pointer");
        QVERIFY2(!path.isEmpty() && path.last() == desktop, "the pointer is not over the desktop window");
        xdotool({QStringLiteral("click"), QStringLiteral("3")});
        int button = 0;
        const auto pressed = [&] {
            if (button == 0)
                button = x.buttonPressedOn(desktop);
            return button;
        };
        QTRY_COMPARE_WITH_TIMEOUT(pressed(), 3, changeBoundMs);

        // The window manager raises the desktop window (as a click or a
        // closed window does on some desktops): the wallpaper goes back
        // above it and keeps playing.
        x.raise(desktop);
        QTRY_VERIFY_WITH_TIMEOUT(x.stackIndex(ours) > x.stackIndex(desktop), changeBoundMs);
        QTest::qWait(1000);
        QVERIFY(window->isVisible());
        QVERIFY(!mpvOf(window).mpvPaused());
    }

    // A desktop window with an alpha channel under a compositor: where it is
    // clear (icons on nothing), the wallpaper stays below it so the icons
    // stay in sight; where it paints an opaque backdrop all the same (as
    // Plasma's does), the wallpaper must go above it.
    void desktopWindowWithAlphaUnderACompositor_data()
    {
        QTest::addColumn<quint32>("argb");
        QTest::addColumn<bool>("above");
        QTest::newRow("clear") << quint32(0x00000000) << false;
        QTest::newRow("opaque backdrop") << quint32(0xFF00C000) << true;
    }
    void desktopWindowWithAlphaUnderACompositor()
    {
        QFETCH(quint32, argb);
        QFETCH(bool, above);
        startCompositor();
        const xcb_window_t desktop = x.window("_NET_WM_WINDOW_TYPE_DESKTOP", screen, argb, true);
        made.append(desktop);
        QTRY_VERIFY_WITH_TIMEOUT(x.managedClients().contains(desktop), changeBoundMs);
        startPlaying();
        WallpaperWindow *window = engine->windows().first();
        const xcb_window_t ours = xcb_window_t(window->surface().nativeHandle());
        if (above)
            QTRY_VERIFY_WITH_TIMEOUT(x.stackIndex(ours) > x.stackIndex(desktop), changeBoundMs);
        QTest::qWait(1000);
        QCOMPARE(x.stackIndex(ours) > x.stackIndex(desktop), above);
        QCOMPARE(window->surface().hidesDesktopIcons(), above);
        QVERIFY(window->isVisible());
    }

    // A compositor keeps the server from saying a window is obscured; a
    // panel plus a window below it still hide the display.
    void panelAndWindowCoverItUnderACompositor()
    {
        startCompositor();
        startPlaying();
        WallpaperWindow *window = engine->windows().first();
        const int panelHeight = 27;
        const xcb_window_t panel = x.window("_NET_WM_WINDOW_TYPE_DOCK", QRect(0, 0, screen.width(), panelHeight), 0x303030);
        made.append(panel);
        x.setStrutTop(panel, panelHeight, screen.width());
        covers.push_back(coverWindow(QRect(0, panelHeight, screen.width(), screen.height() - panelHeight)));
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), changeBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(mpvOf(window).mpvPaused(), changeBoundMs);

        // Without the panel a strip of the wallpaper shows again.
        x.destroy(panel);
        made.removeAll(panel);
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), changeBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(!mpvOf(window).mpvPaused(), changeBoundMs);
    }

private:
    xcb_window_t desktopWindow()
    {
        const xcb_window_t desktop = x.window("_NET_WM_WINDOW_TYPE_DESKTOP", screen, 0x00C000);
        made.append(desktop);
        // Managed, as a desktop's icons window would be, before Orvella starts.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(x.managedClients().contains(desktop), changeBoundMs); }();
        return desktop;
    }

    void startCompositor()
    {
        compositor = std::make_unique<QProcess>();
        compositor->start(QStringLiteral("xcompmgr"), QStringList{});
        [&] { QTRY_VERIFY_WITH_TIMEOUT(x.compositing(), changeBoundMs); }();
    }

    void startPlaying()
    {
        engine = std::make_unique<WallpaperEngine>(*services->displays, *services->playerFactory,
                                                   *services->wallpaperSurfaces, *services->systemAppearance,
                                                   *services->clock);
        WallpaperWindow *window = engine->windows().first();
        window->play(folder.filePath(QStringLiteral("clip.mp4")), true, VideoRenderPattern::fill, 0);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(mpvOf(window).currentTime() > 0.2, startBoundMs); }();
    }

    static std::unique_ptr<QWidget> coverWindow(const QRect &geometry)
    {
        auto widget = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        widget->setAutoFillBackground(true);
        widget->setGeometry(geometry);
        widget->show();
        return widget;
    }

    QTemporaryDir folder;
    X x;
    std::unique_ptr<PlatformServices> services;
    std::unique_ptr<WallpaperEngine> engine;
    std::unique_ptr<QProcess> compositor;
    std::vector<std::unique_ptr<QWidget>> covers;
    QList<xcb_window_t> made;
    QRect screen;
};

QTEST_MAIN(WallpaperStackingX11Test)
#include "tst_wallpaper_stacking_x11.moc"
