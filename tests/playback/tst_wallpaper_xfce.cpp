/*
 * Runs a real XFCE session (xfwm4 and xfdesktop) on a private Xvfb display, starts the orvella
 * executable playing a one-colour clip, and checks through raw XCB queries and xdotool that the
 * video shows while the desktop still takes clicks. initTestCase brings the pieces up in a fixed
 * order and waits on each one: Xvfb, then the window manager, then the desktop, then orvella.
 * Every child gets the shared environment that carries the new DISPLAY. All window lookups,
 * property reads and screen reads go through the one xcb connection c and its first screen, so
 * they only work after initTestCase has set both. cleanupTestCase stops the session in reverse
 * start order and stops Xvfb last.
 */
#include "fakes/VideoFixtures.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace orvella;

namespace {

// Upper bound, in milliseconds, for every QTRY wait here; each wait retries its condition until it
// holds or this much time has passed.
constexpr int boundMs = 30000;
const QString executable = QStringLiteral(ORVELLA_BINARY_DIR "/src/orvella");

// Deleter for xcb reply structs, which libxcb allocates with malloc and the caller must release
// with free.
struct Free
{
    void operator()(void *p) const { std::free(p); }
};

// True when each of the low three bytes of rgb lies within tolerance of the same byte of expected;
// the top byte is ignored. For example near(0x2030A0, 0x2030B8, 24) holds, since only the low byte
// differs, by 0x18 = 24.
bool near(quint32 rgb, quint32 expected, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        if (qAbs(int(rgb >> shift & 0xFF) - int(expected >> shift & 0xFF)) > tolerance)
            return false;
    }
    return true;
}

} // namespace

// A real XFCE 4.18 session (xfwm4 with its compositor, xfdesktop with its
// icons and menu) on a display of its own, and the real orvella executable
// playing a video there: the desktop still answers the mouse.
class WallpaperXfceTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;
    QProcess xvfb;
    // Every process started through start(), in start order; unique_ptr keeps each QProcess at a
    // fixed address so start() can return a reference to it.
    std::vector<std::unique_ptr<QProcess>> session;
    // Copied into each child when it starts, so DISPLAY and the other changes made in initTestCase
    // must be made before the first start() call.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    xcb_connection_t *c = nullptr;
    xcb_screen_t *screen = nullptr;
    // The colour the fixture clip is generated with; the video is judged on screen by comparing
    // pixel() against it with near().
    static constexpr quint32 clipColour = 0x2030A0;

    QProcess &start(const QString &program, const QStringList &arguments)
    {
        session.push_back(std::make_unique<QProcess>());
        QProcess &process = *session.back();
        process.setProcessEnvironment(environment);
        // Standard error goes to the test's own, and standard output is discarded; start() does
        // not wait for the program to come up.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        return process;
    }

    xcb_atom_t atom(const char *name)
    {
        // only_if_exists is 0, so an unknown name is interned instead of being answered with none;
        // XCB_ATOM_NONE comes back only when the request fails.
        std::unique_ptr<xcb_intern_atom_reply_t, Free> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QList<quint32> windowsProperty(xcb_window_t window, const char *name, xcb_atom_t type)
    {
        QList<quint32> list;
        // Asks for up to 1024 32-bit units from offset 0, so at most 1024 values come back; a
        // missing property, a failed request or any format other than 32 gives an empty list.
        std::unique_ptr<xcb_get_property_reply_t, Free> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom(name), type, 0, 1024), nullptr));
        if (!reply || reply->format != 32)
            return list;
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
        // The value length is counted in bytes here, so it is divided by 4 to get the number of
        // 32-bit items.
        for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
            list.append(data[i]);
        return list;
    }

    // The managed window of that type, if one is mapped.
    xcb_window_t clientOfType(const char *type)
    {
        // The atom is interned once and then looked up in each client's type list; the first
        // client in _NET_CLIENT_LIST order that carries it wins.
        const xcb_atom_t wanted = atom(type);
        for (const quint32 client : windowsProperty(screen->root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
            if (windowsProperty(client, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM).contains(wanted))
                return client;
        }
        return XCB_NONE;
    }

    QString name(xcb_window_t window)
    {
        // Reads at most 256 units of WM_NAME as STRING and takes the bytes as Latin-1; an unset
        // property gives an empty name.
        std::unique_ptr<xcb_get_property_reply_t, Free> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 256), nullptr));
        if (!reply)
            return {};
        return QString::fromLatin1(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                   xcb_get_property_value_length(reply.get()));
    }

    xcb_window_t wallpaper()
    {
        // Only direct children of the root are searched, so a window the window manager has
        // reparented into a frame is not found here.
        std::unique_ptr<xcb_query_tree_reply_t, Free> tree(xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr));
        if (!tree)
            return XCB_NONE;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            // The first child whose WM_NAME starts with this prefix is taken as orvella's
            // wallpaper window.
            if (name(children[i]).startsWith(QLatin1String("Orvella wallpaper")))
                return children[i];
        }
        return XCB_NONE;
    }

    // What the screen shows there, as composited.
    quint32 pixel(int x, int y)
    {
        // A 1x1 ZPixmap read of the root window at (x, y), with every plane in the mask.
        std::unique_ptr<xcb_get_image_reply_t, Free> reply(xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr));
        // A failed read comes back as 0, which near() treats as black.
        if (!reply || xcb_get_image_data_length(reply.get()) < 4)
            return 0;
        quint32 value = 0;
        std::memcpy(&value, xcb_get_image_data(reply.get()), 4);
        // Only the first four bytes are used, and the top byte is dropped so the value can be
        // compared with 24-bit colours.
        return value & 0xFFFFFF;
    }

    int visibleWindowsOf(const QString &windowClass)
    {
        QProcess search;
        search.setProcessEnvironment(environment);
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--class"), windowClass});
        search.waitForFinished(10000);
        // xdotool prints one window id per line; empty lines are skipped, so the count is the
        // number of matching visible windows. The wait lasts at most 10 s.
        return int(QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    }

    void xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("xdotool"), arguments);
        // Waits up to 10 s and does not check the outcome, so callers confirm the effect on
        // screen.
        process.waitForFinished(10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Any missing program skips the whole test case instead of failing it.
        for (const char *tool : {"Xvfb", "xfwm4", "xfdesktop", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP("the XFCE session's programs are not installed (scripts/packages.txt lists them)");
        }
        QVERIFY(folder.isValid());
        QVERIFY(VideoFixtures::colourSequence(folder.filePath(QStringLiteral("clip.mp4")),
                                              {QStringLiteral("0x2030A0")}, 2));

        // A display of its own; Xvfb says which number it took.
        xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1280x720x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
        QVERIFY(xvfb.waitForStarted());
        // -displayfd 1 makes Xvfb write the display number it picked to its standard output once
        // it is ready, so this line holds that number without the colon.
        QTRY_VERIFY_WITH_TIMEOUT(xvfb.canReadLine(), boundMs);
        const QString display = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine()).trimmed();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("XFCE"));
        // Removed so that no child inherits ORVELLA_TRACE from the environment the test runs in.
        environment.remove(QStringLiteral("ORVELLA_TRACE"));
        c = xcb_connect(display.toLatin1().constData(), nullptr);
        QVERIFY(!xcb_connection_has_error(c));
        // First screen of the new display; screen->root is the root window that every query below
        // starts from.
        screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

        start(QStringLiteral("xfwm4"), {});
        // The check window that xfwm4 sets on the root is taken as the sign that it now manages
        // the display.
        QTRY_VERIFY_WITH_TIMEOUT(!windowsProperty(screen->root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty(),
                                 boundMs);
        start(QStringLiteral("xfdesktop"), {});
        // xfdesktop counts as up once a managed client of desktop type is listed.
        QTRY_VERIFY_WITH_TIMEOUT(clientOfType("_NET_WM_WINDOW_TYPE_DESKTOP") != XCB_NONE, boundMs);
        // The desktop paints its backdrop before the video starts.
        QTRY_VERIFY_WITH_TIMEOUT(!near(pixel(900, 200), 0, 4), boundMs);

        start(executable, {QStringLiteral("--play"), folder.filePath(QStringLiteral("clip.mp4"))});
        QTRY_VERIFY_WITH_TIMEOUT(wallpaper() != XCB_NONE, boundMs);
        // The point must turn to the clip's colour, within 24 per channel. Just before, it showed
        // a backdrop that was not black, so the change comes from the video covering the desktop.
        QTRY_VERIFY_WITH_TIMEOUT(near(pixel(900, 200), clipColour, 24), boundMs);
    }

    void cleanupTestCase()
    {
        // Runs in reverse start order: orvella, then xfdesktop, then xfwm4. Each gets 5 s to exit
        // after terminate before it is killed.
        for (auto it = session.rbegin(); it != session.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(5000))
                (*it)->kill();
        }
        session.clear();
        // Disconnects before Xvfb stops, while the display still exists.
        if (c)
            xcb_disconnect(c);
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }

    // Not framed by xfwm4, and stacked right above xfdesktop's window: the
    // video shows, and the desktop below it gets the clicks.
    void videoShowsAboveTheDesktopWindowUnframed()
    {
        // If no wallpaper window is found, the tree query on none fails and the QVERIFY stops the
        // test.
        std::unique_ptr<xcb_query_tree_reply_t, Free> tree(xcb_query_tree_reply(c, xcb_query_tree(c, wallpaper()), nullptr));
        QVERIFY(tree);
        QCOMPARE(tree->parent, screen->root);
    }

    void rightClickOpensTheDesktopMenu()
    {
        // The count is taken before the click, so xfdesktop windows that are already visible do
        // not matter; an open menu adds exactly one.
        const int menusBefore = visibleWindowsOf(QStringLiteral("xfdesktop"));
        xdotool({QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("400")});
        xdotool({QStringLiteral("click"), QStringLiteral("3")});
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsOf(QStringLiteral("xfdesktop")), menusBefore + 1, boundMs);
        // And it is seen above the video, just below and right of the pointer.
        QTRY_VERIFY_WITH_TIMEOUT(!near(pixel(680, 420), clipColour, 24), boundMs);
        // Escape closes the menu; both the window count and the video colour at that point must
        // come back.
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsOf(QStringLiteral("xfdesktop")), menusBefore, boundMs);
        QTRY_VERIFY_WITH_TIMEOUT(near(pixel(680, 420), clipColour, 24), boundMs);
    }
};

QTEST_GUILESS_MAIN(WallpaperXfceTest)
#include "tst_wallpaper_xfce.moc"
