/*
 * Runs the built orvella program against a live X server, the way a user on a bare window manager
 * would. The X helper reads the root pixmap property and single pixels on its own xcb connection.
 * setForeignRoot plays another program: on a second connection it draws four coloured quarters
 * into a pixmap, names it in both root properties and keeps it with RETAIN_PERMANENT after
 * disconnecting. The test then waits for orvella to write its state file and show a near-white
 * poster, terminates it, runs --restore-wallpaper, and compares every probe pixel with its
 * quarter's colour. A second restore must report that nothing is left.
 */
#include "fakes/VideoFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using namespace orvella;

namespace {

// The path is built from the ORVELLA_BINARY_DIR macro supplied at compile time.
const QString executable = QStringLiteral(ORVELLA_BINARY_DIR "/src/orvella");

// xcb replies are allocated with malloc, so unique_ptr needs a deleter that calls std::free.
struct Free
{
    void operator()(void *p) const { std::free(p); }
};

class X
{
public:
    // A null display name connects to the server named by DISPLAY, and screen is that connection's
    // first root.
    X()
        : c(xcb_connect(nullptr, nullptr))
        , screen(xcb_setup_roots_iterator(xcb_get_setup(c)).data)
    {
    }
    ~X() { xcb_disconnect(c); }

    xcb_atom_t atom(const char *name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, Free> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_pixmap_t rootPixmap()
    {
        // This asks for one 32-bit item of type PIXMAP from the root window.
        std::unique_ptr<xcb_get_property_reply_t, Free> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, atom("_XROOTPMAP_ID"), XCB_ATOM_PIXMAP, 0, 1), nullptr));
        // A reply shorter than 4 bytes means the property is missing or of another type, which is
        // reported as None.
        if (!reply || xcb_get_property_value_length(reply.get()) < 4)
            return XCB_NONE;
        return *static_cast<xcb_pixmap_t *>(xcb_get_property_value(reply.get()));
    }

    // A picture as feh leaves it: a retained pixmap named by both properties.
    // Quarters of four colours, so that any shift or scaling shows.
    void setForeignRoot(const quint32 (&colours)[4])
    {
        xcb_connection_t *setter = xcb_connect(nullptr, nullptr);
        const xcb_screen_t *s = xcb_setup_roots_iterator(xcb_get_setup(setter)).data;
        const int w = s->width_in_pixels, h = s->height_in_pixels;
        const xcb_pixmap_t pixmap = xcb_generate_id(setter);
        xcb_create_pixmap(setter, s->root_depth, pixmap, s->root, uint16_t(w), uint16_t(h));
        const xcb_gcontext_t gc = xcb_generate_id(setter);
        xcb_create_gc(setter, gc, pixmap, 0, nullptr);
        for (int i = 0; i < 4; ++i) {
            xcb_change_gc(setter, gc, XCB_GC_FOREGROUND, &colours[i]);
            // i % 2 picks the column and i / 2 the row. With w = 1920 and h = 1080, i = 1 starts
            // at (960, 0), i = 2 at (0, 540) and i = 3 at (960, 540).
            const xcb_rectangle_t quarter{int16_t(i % 2 * w / 2), int16_t(i / 2 * h / 2), uint16_t(w / 2), uint16_t(h / 2)};
            xcb_poly_fill_rectangle(setter, pixmap, gc, 1, &quarter);
        }
        // The pixmap becomes the root background, and clearing the whole root repaints the window
        // with it.
        xcb_change_window_attributes(setter, s->root, XCB_CW_BACK_PIXMAP, &pixmap);
        xcb_clear_area(setter, 0, s->root, 0, 0, 0, 0);
        for (const char *name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
            std::unique_ptr<xcb_intern_atom_reply_t, Free> a(
                xcb_intern_atom_reply(setter, xcb_intern_atom(setter, 0, uint16_t(std::strlen(name)), name), nullptr));
            xcb_change_property(setter, XCB_PROP_MODE_REPLACE, s->root, a->atom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
        }
        // Retaining the connection's resources keeps the pixmap alive after disconnect, as a
        // program that exits after setting the root would leave it.
        xcb_set_close_down_mode(setter, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
        // Everything must reach the server before the connection closes.
        std::free(xcb_get_input_focus_reply(setter, xcb_get_input_focus(setter), nullptr));
        xcb_disconnect(setter);
    }

    quint32 pixel(xcb_drawable_t drawable, int x, int y)
    {
        std::unique_ptr<xcb_get_image_reply_t, Free> reply(xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr));
        if (!reply || xcb_get_image_data_length(reply.get()) < 4)
            return 0xFFFFFFFFu;
        quint32 value = 0;
        std::memcpy(&value, xcb_get_image_data(reply.get()), 4);
        // Only the low 24 bits are compared, as 0xRRGGBB.
        return value & 0xFFFFFFu;
    }

    xcb_connection_t *c;
    xcb_screen_t *screen;
};

} // namespace

// As a user on a bare window manager would: their own picture set by
// another program, Orvella run and stopped, then its restore command.
class RestoreEndToEndTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void foreignRootPictureComesBackAfterOrvellaRan()
    {
        QVERIFY(QFile::exists(executable));
        const QString folder = QDir::home().filePath(QStringLiteral("LiveWallpapers"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(VideoFixtures::colourSequence(folder + QStringLiteral("/white.mp4"), {QStringLiteral("0xF0F0F0")}, 2));

        X x;
        const quint32 colours[4] = {0x3060C0, 0xC03060, 0x20A040, 0xE0C010};
        x.setForeignRoot(colours);
        const xcb_pixmap_t foreign = x.rootPixmap();
        const int w = x.screen->width_in_pixels, h = x.screen->height_in_pixels;
        // The probes are corners of each quarter. For example, (w/2-1, h/2-1) is the last top-left
        // pixel and (w/2, h/2) the first bottom-right one, so a one-pixel shift or any scaling
        // changes a probe's colour.
        const QList<QPoint> probes{{0, 0}, {w / 4, h / 4}, {w / 2 - 1, h / 2 - 1}, {w / 2, 0}, {w - 1, h / 2 - 1},
                                   {0, h / 2}, {w / 2 - 1, h - 1}, {w / 2, h / 2}, {w - 1, h - 1}};
        // The index adds 1 for the right half and 2 for the lower half, matching i % 2 and i / 2
        // in setForeignRoot.
        const auto quarter = [&](const QPoint &p) { return colours[(p.x() >= w / 2 ? 1 : 0) + (p.y() >= h / 2 ? 2 : 0)]; };

        // The test then waits for this state file, because orvella is expected to record the
        // foreign picture as the original there.
        const QString state = QDir::home().filePath(QStringLiteral(".local/share/Orvella/poster-sync-state.json"));
        QProcess app;
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(executable, QStringList{});
        QVERIFY(app.waitForStarted());
        // Both must hold: the originals have been recorded and orvella has replaced the root
        // pixmap.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(state) && x.rootPixmap() != foreign, 90000);
        // The poster (near white, after the video's colour rounding) is the root picture now.
        const auto posterShown = [&] {
            const quint32 value = x.pixel(x.rootPixmap(), w / 4, h / 4);
            // Each channel must exceed 0xE0, which allows for colour rounding of the 0xF0F0F0
            // clip.
            return (value >> 16 & 0xFF) > 0xE0 && (value >> 8 & 0xFF) > 0xE0 && (value & 0xFF) > 0xE0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(posterShown(), 10000);
        app.terminate();
        QVERIFY(app.waitForFinished(10000));

        QProcess restore;
        restore.start(executable, {QStringLiteral("--restore-wallpaper")});
        QVERIFY(restore.waitForFinished(60000));
        QCOMPARE(restore.exitCode(), 0);
        const QString said = QString::fromLocal8Bit(restore.readAllStandardOutput());
        // The restore must exit with 0 and announce what it restored on standard output.
        QVERIFY2(said.startsWith(QStringLiteral("Restored the desktop picture of ")), qPrintable(said));

        const xcb_pixmap_t restored = x.rootPixmap();
        for (const QPoint &p : probes) {
            QCOMPARE(x.pixel(restored, p.x(), p.y()), quarter(p));
            // Each probe is checked on the restored pixmap and on the root window itself, so both
            // the property and the visible background match the original quarters.
            QCOMPARE(x.pixel(x.screen->root, p.x(), p.y()), quarter(p));
        }

        QProcess again;
        again.start(executable, {QStringLiteral("--restore-wallpaper")});
        QVERIFY(again.waitForFinished(60000));
        // The first restore removed the state, so a second run must print exactly this line.
        QCOMPARE(QString::fromLocal8Bit(again.readAllStandardOutput()), QStringLiteral("Nothing to restore\n"));
    }
};

QTEST_GUILESS_MAIN(RestoreEndToEndTest)
#include "tst_restore_end_to_end.moc"
