/*
 * Tests RootWindowDesktopPicture directly on an X server and reads results back through XReader's
 * own connection. initTestCase writes three PNG files and divides the screen into two Display
 * values: the left half and the right half, whose width is width - width/2 so that an odd pixel
 * column is not lost. The tests cover the per-display pictures in the root pixmap named by both
 * properties, and the freeing of a replaced pixmap. They also cover cover-and-centre scaling,
 * copying another program's root picture into files under copiesDirectory, a full PosterSync sync
 * and restore, a monitor's real area under scaling, and failure on a missing file.
 */
#include "fakes/FakeClock.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakePaths.h"
#include "fakes/VideoFixtures.h"
#include "platform/ScreenKey.h"
#include "platform/linux/RootWindowDesktopPicture.h"
#include "sync/PosterSync.h"

#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace orvella;

namespace {

// xcb replies are malloc'd, so unique_ptr frees them with std::free.
struct Free
{
    void operator()(void *p) const { std::free(p); }
};

// Reads back what the X server holds, on a connection of the test's own.
class XReader
{
public:
    XReader()
    {
        connection = xcb_connect(nullptr, nullptr);
        screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    }
    ~XReader() { xcb_disconnect(connection); }

    xcb_atom_t atom(const char *name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, Free> reply(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_pixmap_t pixmapProperty(const char *name)
    {
        std::unique_ptr<xcb_get_property_reply_t, Free> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, screen->root, atom(name), XCB_ATOM_PIXMAP, 0, 1), nullptr));
        // A reply shorter than 4 bytes means the property is missing or not a pixmap, and None is
        // returned.
        if (!reply || xcb_get_property_value_length(reply.get()) < 4)
            return XCB_NONE;
        return *static_cast<xcb_pixmap_t *>(xcb_get_property_value(reply.get()));
    }

    // A root picture as feh or Esetroot leave it: a pixmap of this
    // connection, left half one colour and right half another, named by
    // both properties and set as the root's background.
    xcb_pixmap_t setForeignRoot(quint32 leftRgb, quint32 rightRgb)
    {
        const int width = screen->width_in_pixels, height = screen->height_in_pixels;
        const xcb_pixmap_t pixmap = xcb_generate_id(connection);
        xcb_create_pixmap(connection, screen->root_depth, pixmap, screen->root, uint16_t(width), uint16_t(height));
        const xcb_gcontext_t gc = xcb_generate_id(connection);
        // The foreground is set to the left colour when the GC is created, then changed for the
        // right half.
        xcb_create_gc(connection, gc, pixmap, XCB_GC_FOREGROUND, &leftRgb);
        const xcb_rectangle_t left{0, 0, uint16_t(width / 2), uint16_t(height)};
        xcb_poly_fill_rectangle(connection, pixmap, gc, 1, &left);
        xcb_change_gc(connection, gc, XCB_GC_FOREGROUND, &rightRgb);
        // The right half spans width - width/2 columns, so an odd width's extra column is filled
        // too.
        const xcb_rectangle_t right{int16_t(width / 2), 0, uint16_t(width - width / 2), uint16_t(height)};
        xcb_poly_fill_rectangle(connection, pixmap, gc, 1, &right);
        // Only the GC is freed. The pixmap stays, owned by this connection, as long as the XReader
        // lives.
        xcb_free_gc(connection, gc);
        xcb_change_window_attributes(connection, screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
        xcb_clear_area(connection, 0, screen->root, 0, 0, 0, 0);
        setPixmapProperty("_XROOTPMAP_ID", pixmap);
        setPixmapProperty("ESETROOT_PMAP_ID", pixmap);
        return pixmap;
    }

    // This stays true only while the reader's connection has no error, so it shows that the code
    // under test did not end the foreign picture's owner.
    bool alive() { return !xcb_connection_has_error(connection); }

    void setPixmapProperty(const char *name, xcb_pixmap_t pixmap)
    {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, screen->root, atom(name), XCB_ATOM_PIXMAP, 32, 1,
                            &pixmap);
        // The flush sends the change now, because xcb_change_property waits for no reply and the
        // code under test reads it over another connection.
        xcb_flush(connection);
    }

    bool exists(xcb_drawable_t drawable)
    {
        // Asking for the geometry of a freed id gives an error and no reply, so a null reply means
        // the drawable is gone.
        std::unique_ptr<xcb_get_geometry_reply_t, Free> reply(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, drawable), nullptr));
        return reply != nullptr;
    }

    QColor pixel(xcb_drawable_t drawable, int x, int y)
    {
        std::unique_ptr<xcb_get_image_reply_t, Free> reply(xcb_get_image_reply(
            connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(x), int16_t(y), 1, 1, ~0u),
            nullptr));
        // A failed read gives a default QColor.
        if (!reply || xcb_get_image_data_length(reply.get()) < 4)
            return {};
        quint32 value = 0;
        std::memcpy(&value, xcb_get_image_data(reply.get()), 4);
        return QColor((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
    }

    // The name of the first RandR monitor, as the platform names displays after it.
    QString firstMonitorName()
    {
        std::unique_ptr<xcb_randr_get_monitors_reply_t, Free> monitors(
            xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, screen->root, 1), nullptr));
        if (!monitors)
            return {};
        xcb_randr_monitor_info_iterator_t it = xcb_randr_get_monitors_monitors_iterator(monitors.get());
        if (!it.rem)
            return {};
        std::unique_ptr<xcb_get_atom_name_reply_t, Free> name(
            xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, it.data->name), nullptr));
        return name ? QString::fromUtf8(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()))
                    : QString();
    }

    xcb_connection_t *connection;
    xcb_screen_t *screen;
};

bool near(const QColor &a, const QColor &b)
{
    // Each channel may differ by at most 7, so small changes from scaling or colour conversion
    // still match.
    return qAbs(a.red() - b.red()) < 8 && qAbs(a.green() - b.green()) < 8 && qAbs(a.blue() - b.blue()) < 8;
}

} // namespace

class TestRootWindowPicture : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    FakePaths paths;
    QString red, blue, split;
    orvella::Display left, right;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        red = dir.filePath(QStringLiteral("red.png"));
        blue = dir.filePath(QStringLiteral("blue.png"));
        split = dir.filePath(QStringLiteral("split.png"));
        QImage image(200, 100, QImage::Format_RGB32);
        // Red is wide (200×100) and blue is tall (60×160), so a scaling that ignores aspect ratio
        // would show.
        image.fill(QColor(220, 20, 30));
        QVERIFY(image.save(red));
        image = QImage(60, 160, QImage::Format_RGB32);
        image.fill(QColor(10, 40, 230));
        QVERIFY(image.save(blue));
        // Top half green, bottom half yellow: covering a tall area keeps both.
        image = QImage(100, 100, QImage::Format_RGB32);
        image.fill(QColor(0, 200, 0));
        // The lower 50 rows are painted yellow over the green fill.
        for (int y = 50; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                image.setPixel(x, y, qRgb(240, 230, 0));
        QVERIFY(image.save(split));

        XReader x;
        const int width = x.screen->width_in_pixels, height = x.screen->height_in_pixels;
        // Left and right together cover the whole root window.
        left = orvella::Display{QStringLiteral("11"), QStringLiteral("Left"), QRect(0, 0, width / 2, height), {}};
        right = orvella::Display{QStringLiteral("22"), QStringLiteral("Right"), QRect(width / 2, 0, width - width / 2, height), {}};
    }

    void eachDisplayShowsItsPicture()
    {
        RootWindowDesktopPicture root(paths);
        XReader x;
        QString error;
        QVERIFY2(root.setPicture(left, red, error), qPrintable(error));
        const xcb_pixmap_t first = x.pixmapProperty("_XROOTPMAP_ID");
        QVERIFY(first != XCB_NONE);
        QCOMPARE(x.pixmapProperty("ESETROOT_PMAP_ID"), first);

        QVERIFY2(root.setPicture(right, blue, error), qPrintable(error));
        const xcb_pixmap_t second = x.pixmapProperty("_XROOTPMAP_ID");
        QVERIFY(second != first);
        QCOMPARE(x.pixmapProperty("ESETROOT_PMAP_ID"), second);
        // After the second set, both properties must name the new pixmap.
        QVERIFY(!x.exists(first)); // the replaced pixmap is freed, not leaked in the server

        const QPoint inLeft = left.frame.center(), inRight = right.frame.center();
        // Each check is made on the new pixmap and on the root window itself.
        for (xcb_drawable_t drawable : {xcb_drawable_t(second), xcb_drawable_t(x.screen->root)}) {
            QVERIFY(near(x.pixel(drawable, inLeft.x(), inLeft.y()), QColor(220, 20, 30)));
            QVERIFY(near(x.pixel(drawable, inRight.x(), inRight.y()), QColor(10, 40, 230)));
            // The pixel just right of the split, in the top row, must already be blue, so the left
            // picture does not spill over.
            QVERIFY(near(x.pixel(drawable, right.frame.left() + 1, 1), QColor(10, 40, 230)));
        }

        // currentPicture reports the file that was set for each display.
        QCOMPARE(root.currentPicture(left).value_or(QString()), red);
        QCOMPARE(root.currentPicture(right).value_or(QString()), blue);
    }

    void pictureCoversTheAreaCentred()
    {
        RootWindowDesktopPicture root(paths);
        XReader x;
        QString error;
        QVERIFY(root.setPicture(left, split, error));
        const xcb_pixmap_t pixmap = x.pixmapProperty("_XROOTPMAP_ID");
        const QRect area = left.frame;
        // The 100×100 split image covers the left half, which is taller than wide. For example, a
        // 960×1080 half scales the image to 1080×1080 and crops 60 columns on each side. Green
        // must then stay at the top and yellow at the bottom.
        QVERIFY(near(x.pixel(pixmap, area.center().x(), area.top() + 5), QColor(0, 200, 0)));
        QVERIFY(near(x.pixel(pixmap, area.center().x(), area.bottom() - 5), QColor(240, 230, 0)));
        // Green two pixels from the left edge shows that the width was cropped, with no bars.
        QVERIFY(near(x.pixel(pixmap, area.left() + 2, area.top() + 5), QColor(0, 200, 0)));
    }

    // Another program's root picture has no file: what each display shows of
    // it is copied into one, and its pixmap is neither freed nor its owner ended.
    void foreignRootPictureIsCopiedAndKept()
    {
        RootWindowDesktopPicture root(paths);
        XReader x;
        QString error;
        QVERIFY(root.setPicture(left, red, error));
        // The foreign root replaces what this RootWindowDesktopPicture set, so currentPicture must
        // now describe the foreign pixels, not red.png.
        const xcb_pixmap_t foreign = x.setForeignRoot(0x10A040, 0xE0C000);
        const QString copy = root.currentPicture(left).value_or(QString());
        QCOMPARE(QFileInfo(copy).absolutePath(), root.copiesDirectory());
        const QImage image(copy);
        // Each copy has the size of its display's frame and holds that display's half of the
        // foreign picture.
        QCOMPARE(image.size(), left.frame.size());
        QVERIFY(near(image.pixelColor(image.rect().center()), QColor(0x10, 0xA0, 0x40)));
        QVERIFY(near(QImage(root.currentPicture(right).value_or(QString())).pixelColor(5, 5), QColor(0xE0, 0xC0, 0x00)));

        QVERIFY(root.setPicture(right, blue, error));
        // Setting the right display must not kill the reader's connection or free its pixmap.
        QVERIFY(x.alive());
        QVERIFY(x.exists(foreign));
        // The left display still shows the other program's picture.
        const xcb_pixmap_t now = x.pixmapProperty("_XROOTPMAP_ID");
        QVERIFY(near(x.pixel(now, left.frame.center().x(), left.frame.center().y()), QColor(0x10, 0xA0, 0x40)));
        QCOMPARE(root.currentPicture(right).value_or(QString()), blue);
    }

    // The whole road: a user's picture set by another program, a poster sync,
    // and a restore that brings the very pixels back.
    void syncThenRestoreBringsTheUsersPictureBack()
    {
        XReader x;
        // The foreign picture is set before the sync, so the originals PosterSync records are the
        // copies taken from it.
        const xcb_pixmap_t foreign = x.setForeignRoot(0x3060C0, 0xC03060);
        const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(VideoFixtures::colourSequence(clip, {QStringLiteral("0xF0F0F0")}, 2));
        FakeDisplays displays;
        displays.setDisplays({left, right});
        FakeClock clock;
        RootWindowDesktopPicture root(paths);
        PosterSync sync(displays, root, paths, clock);
        QSignalSpy finished(&sync, &PosterSync::syncFinished);
        sync.sync(clip);
        QVERIFY(finished.wait(60000));
        QVERIFY(!finished.first().first().toString().isEmpty());
        // The near-white poster is shown at the top of the left display.
        QVERIFY(near(x.pixel(x.screen->root, left.frame.center().x(), 10), QColor(0xF0, 0xF0, 0xF0)));
        // One original is recorded for each of the two displays.
        QCOMPARE(sync.loadState().size(), 2);
        QVERIFY(x.alive() && x.exists(foreign));

        QVERIFY(sync.restoreOriginals());
        const xcb_pixmap_t restored = x.pixmapProperty("_XROOTPMAP_ID");
        for (xcb_drawable_t drawable : {xcb_drawable_t(restored), xcb_drawable_t(x.screen->root)}) {
            for (const QPoint &point : {left.frame.topLeft(), left.frame.center(), left.frame.bottomRight()})
                QCOMPARE(x.pixel(drawable, point.x(), point.y()), QColor(0x30, 0x60, 0xC0));
            for (const QPoint &point : {right.frame.topLeft(), right.frame.center(), right.frame.bottomRight()})
                QCOMPARE(x.pixel(drawable, point.x(), point.y()), QColor(0xC0, 0x30, 0x60));
        }
    }

    // With high-DPI scaling the display's frame is in scaled pixels; the
    // monitor of the same name says where the picture really goes.
    void monitorOfTheSameNameGivesTheArea()
    {
        XReader x;
        const QString name = x.firstMonitorName();
        QVERIFY(!name.isEmpty());
        const int width = x.screen->width_in_pixels, height = x.screen->height_in_pixels;
        // The frame is half the screen in each direction, and the key comes from the first
        // monitor's name, so the monitor's own area must be used instead.
        const orvella::Display scaled{screenKeyForConnector(name), name, QRect(0, 0, width / 2, height / 2), {}};
        RootWindowDesktopPicture root(paths);
        QString error;
        // Both halves are made red first, so any part the scaled display fails to reach reads red.
        QVERIFY(root.setPicture(left, red, error));
        QVERIFY(root.setPicture(right, red, error));
        QVERIFY(root.setPicture(scaled, blue, error));
        const xcb_pixmap_t pixmap = x.pixmapProperty("_XROOTPMAP_ID");
        // Blue at both far corners of the screen is only possible when the picture fills the
        // monitor's area rather than the half-size frame.
        QVERIFY(near(x.pixel(pixmap, width - 3, height - 3), QColor(10, 40, 230)));
        QVERIFY(near(x.pixel(pixmap, 2, 2), QColor(10, 40, 230)));
    }

    void unreadablePictureFails()
    {
        RootWindowDesktopPicture root(paths);
        QString error;
        QVERIFY(!root.setPicture(left, dir.filePath(QStringLiteral("missing.png")), error));
        // The error names the unreadable file.
        QVERIFY(error.contains(QStringLiteral("missing.png")));
    }
};

QTEST_MAIN(TestRootWindowPicture)
#include "tst_root_window_picture.moc"
