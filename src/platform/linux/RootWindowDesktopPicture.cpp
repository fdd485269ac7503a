/*
 * Sets and reads a per-display desktop picture on plain X11 by painting one pixmap the size of the
 * root window and publishing it as the root background and in _XROOTPMAP_ID and ESETROOT_PMAP_ID.
 * Which file each display shows is kept in a JSON note on the root window, tied to the pixmap id
 * it was written for. setPicture() copies the previous root pixmap into the new one, draws the
 * picture over one monitor's area, and retains the connection's resources permanently.
 * currentPicture() answers from the note, else saves a PNG of what the display shows.
 */
#include "platform/linux/RootWindowDesktopPicture.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSaveFile>

#include "platform/Paths.h"
#include "platform/ScreenKey.h"
#include "platform/Trace.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace orvella {

namespace {

// Used through Reply to own replies that xcb allocates with malloc and the caller must release
// with free.
struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

struct ConnectionCloser
{
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};

// One short-lived connection per call: the pixmap is made on it and kept by
// the server after it closes.
class RootConnection
{
public:
    // Connects to the display named by the environment, then walks the root list to the default
    // screen number; a connection error or a screen number past the list fails with a message.
    bool open(QString &error)
    {
        int screenNumber = 0;
        connection.reset(xcb_connect(nullptr, &screenNumber));
        if (!connection || xcb_connection_has_error(connection.get())) {
            error = QStringLiteral("no X11 display");
            return false;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem) {
            error = QStringLiteral("no X11 screen");
            return false;
        }
        screen = it.data;
        return true;
    }

    // With create false the request sets only_if_exists, so a missing atom yields XCB_ATOM_NONE
    // instead of being made; readers use that, writers create.
    xcb_atom_t atom(const char *name, bool create = true)
    {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection.get(), create ? 0 : 1, uint16_t(std::strlen(name)), name);
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection.get(), cookie, nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // Reads a single 32-bit item; anything other than a PIXMAP of format 32 holding at least 4
    // bytes gives XCB_NONE.
    xcb_pixmap_t pixmapProperty(xcb_atom_t property)
    {
        if (property == XCB_ATOM_NONE)
            return XCB_NONE;
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(connection.get(), 0, screen->root, property, XCB_ATOM_PIXMAP, 0, 1);
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection.get(), cookie, nullptr));
        if (!reply || reply->type != XCB_ATOM_PIXMAP || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return XCB_NONE;
        return *static_cast<xcb_pixmap_t *>(xcb_get_property_value(reply.get()));
    }

    // Asks for up to 1 << 20 units of four bytes (4 MiB); a wrong type or a format other than 8
    // gives an empty array.
    QByteArray stringProperty(xcb_atom_t property, xcb_atom_t type)
    {
        if (property == XCB_ATOM_NONE)
            return {};
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(connection.get(), 0, screen->root, property, type, 0, 1 << 20);
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection.get(), cookie, nullptr));
        if (!reply || reply->type != type || reply->format != 8)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection;
    xcb_screen_t *screen = nullptr;
};

const char notesAtomName[] = "_ORVELLA_ROOT_PICTURES";

// The display's area in root window pixels. Qt's geometry is in scaled
// pixels when high-DPI scaling is on, so the monitor whose name gives the
// display's key is asked first; the frame is the fallback.
QRect monitorArea(RootConnection &x, const Display &display)
{
    // The RandR monitor list is matched by passing each monitor's atom name through
    // screenKeyForConnector() and comparing with display.key; no RandR, no reply or no match falls
    // back to display.frame.
    xcb_connection_t *c = x.connection.get();
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr && randr->present) {
        Reply<xcb_randr_get_monitors_reply_t> monitors(
            xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, x.screen->root, 1), nullptr));
        if (monitors) {
            xcb_randr_monitor_info_iterator_t it = xcb_randr_get_monitors_monitors_iterator(monitors.get());
            for (; it.rem; xcb_randr_monitor_info_next(&it)) {
                Reply<xcb_get_atom_name_reply_t> name(
                    xcb_get_atom_name_reply(c, xcb_get_atom_name(c, it.data->name), nullptr));
                if (!name)
                    continue;
                const QString connector = QString::fromUtf8(xcb_get_atom_name_name(name.get()),
                                                            xcb_get_atom_name_name_length(name.get()));
                if (screenKeyForConnector(connector) == display.key)
                    return QRect(it.data->x, it.data->y, it.data->width, it.data->height);
            }
        }
    }
    return display.frame;
}

// The file noted for each display, valid only while `pixmap` is the root pixmap.
QJsonObject readNotes(RootConnection &x, xcb_pixmap_t currentRoot)
{
    // The note reads {"pixmap": id, "pictures": {key: path}}. It is dropped when there is no root
    // pixmap or its id differs, e.g. after another program set a background; malformed JSON yields
    // -1 here and is dropped too.
    const QByteArray text = x.stringProperty(x.atom(notesAtomName, false), x.atom("UTF8_STRING"));
    const QJsonObject notes = QJsonDocument::fromJson(text).object();
    if (currentRoot == XCB_NONE || notes.value(QStringLiteral("pixmap")).toInteger(-1) != qint64(currentRoot))
        return {};
    return notes.value(QStringLiteral("pictures")).toObject();
}

// The pixmap the notes were written for, whether or not it is still the root's.
xcb_pixmap_t readNotesPixmap(RootConnection &x)
{
    const QByteArray text = x.stringProperty(x.atom(notesAtomName, false), x.atom("UTF8_STRING"));
    // A missing or unreadable note gives XCB_NONE.
    return xcb_pixmap_t(QJsonDocument::fromJson(text).object().value(QStringLiteral("pixmap")).toInteger(XCB_NONE));
}

// The picture scaled to cover the area, centred, the overflow cut off.
QImage covering(const QImage &picture, const QSize &area)
{
    QImage canvas(area, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Example: a 1000x500 picture on an 800x600 area scales to 1200x600, so target x is (800 -
    // 1200) / 2 = -200 and 200 columns are cut off each side.
    const QSize scaled = picture.size().scaled(area, Qt::KeepAspectRatioByExpanding);
    const QRect target((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2, scaled.width(),
                       scaled.height());
    painter.drawImage(target, picture);
    painter.end();
    return canvas;
}

// Accepts only layouts that QImage's RGB32 bytes match one for one: root depth 24 or 32 stored in
// 32 bits per pixel, a root visual with masks 0xff0000, 0xff00 and 0xff, and
// least-significant-byte-first image order.
bool depthUsable(const xcb_setup_t *setup, const xcb_screen_t *screen, QString &error)
{
    bool thirtyTwoBits = false;
    xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(setup);
    for (; formats.rem; xcb_format_next(&formats)) {
        // The last pixmap format listed for the root depth decides the bits per pixel.
        if (formats.data->depth == screen->root_depth)
            thirtyTwoBits = formats.data->bits_per_pixel == 32;
    }
    const xcb_visualtype_t *visual = nullptr;
    xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen);
    for (; depths.rem && !visual; xcb_depth_next(&depths)) {
        xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data);
        for (; visuals.rem; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual) {
                visual = visuals.data;
                break;
            }
        }
    }
    if (!thirtyTwoBits || (screen->root_depth != 24 && screen->root_depth != 32) || !visual
        || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 || visual->blue_mask != 0xff
        || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        error = QStringLiteral("unsupported root window format (depth %1)").arg(screen->root_depth);
        return false;
    }
    return true;
}

// What `pixmap`, as the root background, shows over `area` (root pixels):
// the pixmap tiles the root window from its origin, as the server draws it.
std::optional<QImage> areaOfPixmap(RootConnection &x, xcb_pixmap_t pixmap, const QRect &wanted, QString &error)
{
    xcb_connection_t *c = x.connection.get();
    xcb_screen_t *screen = x.screen;
    if (!depthUsable(xcb_get_setup(c), screen, error))
        return std::nullopt;
    // The wanted area is clipped to the root window; an empty result is reported together with a
    // missing pixmap.
    const QRect area = wanted.intersected(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr));
    if (area.isEmpty() || !geometry || geometry->width == 0 || geometry->height == 0) {
        error = QStringLiteral("the root pixmap is gone");
        return std::nullopt;
    }
    if (geometry->depth != screen->root_depth) {
        error = QStringLiteral("the root pixmap has depth %1").arg(geometry->depth);
        return std::nullopt;
    }
    // Only the part that can show in the area is read.
    const int width = std::min<int>(geometry->width, area.right() + 1);
    const int height = std::min<int>(geometry->height, area.bottom() + 1);
    QImage tile(width, height, QImage::Format_RGB32);
    // Each request asks for at most 4 MiB: at width 3840 a row is 15360 bytes, so 273 rows per
    // read.
    const int rowsPerRead = std::max(1, int((4u << 20) / uint32_t(width * 4)));
    for (int row = 0; row < height; row += rowsPerRead) {
        const int rows = std::min(rowsPerRead, height - row);
        Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, int16_t(row), uint16_t(width), uint16_t(rows), ~0u),
            nullptr));
        if (!image || xcb_get_image_data_length(image.get()) < width * rows * 4) {
            error = QStringLiteral("the root pixmap cannot be read");
            return std::nullopt;
        }
        const uint8_t *data = xcb_get_image_data(image.get());
        for (int y = 0; y < rows; ++y) {
            auto *line = reinterpret_cast<QRgb *>(tile.scanLine(row + y));
            std::memcpy(line, data + size_t(y) * size_t(width) * 4, size_t(width) * 4);
            for (int i = 0; i < width; ++i)
                line[i] |= 0xff000000u;
        }
    }
    // When the read tile reaches past the area's far corner the area is cut out directly.
    // Otherwise the pixmap is tiled from the root origin: a 1920x1080 pixmap under an area at x
    // 1920 gets brush origin -1920, so the area's first column is tile column 0.
    if (width > area.right() && height > area.bottom())
        return tile.copy(area);
    QImage shown(area.size(), QImage::Format_RGB32);
    QPainter painter(&shown);
    painter.setBrushOrigin(-area.x(), -area.y());
    painter.fillRect(shown.rect(), QBrush(tile));
    painter.end();
    return shown;
}

} // namespace

RootWindowDesktopPicture::RootWindowDesktopPicture(Paths &paths)
    : paths(paths)
{
}

QString RootWindowDesktopPicture::copiesDirectory() const
{
    return QDir::cleanPath(paths.appDataDir() + QStringLiteral("/RootWindow"));
}

std::optional<QString> RootWindowDesktopPicture::currentPicture(const Display &display)
{
    RootConnection x;
    QString error;
    if (!x.open(error))
        return std::nullopt;
    // _XROOTPMAP_ID is preferred, ESETROOT_PMAP_ID is the fallback, and neither atom is created by
    // reading.
    xcb_pixmap_t root = x.pixmapProperty(x.atom("_XROOTPMAP_ID", false));
    if (root == XCB_NONE)
        root = x.pixmapProperty(x.atom("ESETROOT_PMAP_ID", false));
    // A noted path is returned without reading pixels or touching the file system.
    const QString noted = readNotes(x, root).value(display.key).toString();
    if (!noted.isEmpty())
        return noted;
    if (root == XCB_NONE)
        return std::nullopt;

    // Someone else's picture (or an area we never drew): keep a copy of what
    // the display shows, one file per display.
    std::optional<QImage> shown = areaOfPixmap(x, root, monitorArea(x, display), error);
    if (!shown) {
        trace(QStringLiteral("[RootWindow] cannot copy the root picture: ") + error);
        return std::nullopt;
    }
    const QString folder = copiesDirectory();
    QDir().mkpath(folder);
    // One file per display key, so each copy replaces the previous one; QSaveFile replaces it only
    // on commit, so a failed write leaves the earlier copy in place.
    const QString path = folder + QStringLiteral("/original-") + display.key + QStringLiteral(".png");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !shown->save(&file, "PNG") || !file.commit()) {
        trace(QStringLiteral("[RootWindow] cannot write ") + path + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    return path;
}

bool RootWindowDesktopPicture::setPicture(const Display &display, const QString &imagePath, QString &error)
{
    // The picture is loaded before any X work, so an unreadable file fails without opening a
    // connection.
    const QImage picture(imagePath);
    if (picture.isNull()) {
        error = QStringLiteral("cannot read the picture ") + imagePath;
        return false;
    }
    RootConnection x;
    if (!x.open(error))
        return false;
    xcb_connection_t *c = x.connection.get();
    xcb_screen_t *screen = x.screen;
    if (!depthUsable(xcb_get_setup(c), screen, error))
        return false;
    const QRect rootRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    const QRect monitor = monitorArea(x, display);
    const QRect area = monitor.intersected(rootRect);
    if (area.isEmpty()) {
        error = QStringLiteral("the display lies outside the root window");
        return false;
    }

    // These atoms are created when missing, since this call writes all four properties.
    const xcb_atom_t rootAtom = x.atom("_XROOTPMAP_ID");
    const xcb_atom_t esetrootAtom = x.atom("ESETROOT_PMAP_ID");
    const xcb_atom_t notesAtom = x.atom(notesAtomName);
    const xcb_atom_t utf8 = x.atom("UTF8_STRING");

    // While the server is grabbed, no other client's requests run between reading the old pixmap
    // and note and replacing them.
    xcb_grab_server(c);
    xcb_pixmap_t previous = x.pixmapProperty(rootAtom);
    if (previous == XCB_NONE)
        previous = x.pixmapProperty(esetrootAtom);
    QJsonObject pictures = readNotes(x, previous);
    // Only a pixmap this backend made (the notes name it) is ours to free.
    const bool previousIsOurs = previous != XCB_NONE && readNotesPixmap(x) == previous;

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // The checked request waits for the server's answer, so a refusal is seen before drawing; the
    // grab is released and flushed before returning.
    Reply<xcb_generic_error_t> refused(xcb_request_check(
        c, xcb_create_pixmap_checked(c, screen->root_depth, pixmap, screen->root, screen->width_in_pixels,
                                     screen->height_in_pixels)));
    if (refused) {
        xcb_ungrab_server(c);
        xcb_flush(c);
        error = QStringLiteral("the X server refused a root pixmap (error %1)").arg(refused->error_code);
        return false;
    }
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t black = screen->black_pixel;
    // The black fill is what remains outside the new picture when there is no previous pixmap or
    // it cannot be tiled.
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &black);
    const xcb_rectangle_t everything{0, 0, screen->width_in_pixels, screen->height_in_pixels};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &everything);

    // The other displays keep what they showed: the current root pixmap,
    // tiled from the origin as the server draws a background.
    if (previous != XCB_NONE) {
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, previous), nullptr));
        if (geometry && geometry->depth == screen->root_depth) {
            // Tile origin 0,0 lines the copy up with how the server drew the old background;
            // afterwards the GC goes back to solid fill.
            const uint32_t tiled[] = {XCB_FILL_STYLE_TILED, previous, 0, 0};
            xcb_change_gc(c, gc, XCB_GC_FILL_STYLE | XCB_GC_TILE | XCB_GC_TILE_STIPPLE_ORIGIN_X
                                     | XCB_GC_TILE_STIPPLE_ORIGIN_Y, tiled);
            xcb_poly_fill_rectangle(c, pixmap, gc, 1, &everything);
            const uint32_t solid = XCB_FILL_STYLE_SOLID;
            xcb_change_gc(c, gc, XCB_GC_FILL_STYLE, &solid);
        } else {
            // A missing or different-depth previous pixmap leaves the rest black, so the old note
            // no longer describes the other displays and is dropped.
            pictures = {};
        }
    }

    // The picture covers the whole monitor and is then clipped to the part inside the root window,
    // keeping the same framing. Example: a 1920x1080 monitor at (-100, 0) gives area (0, 0, 1820,
    // 1080) and copies canvas columns 100 onwards.
    const QImage canvas = covering(picture, monitor.size()).copy(area.translated(-monitor.topLeft()));
    // Upload in bands that fit the server's request size.
    const uint32_t maxRequestBytes = xcb_get_maximum_request_length(c) * 4 - 64;
    const int bytesPerLine = int(canvas.bytesPerLine());
    const int rowsPerBand = std::max(1, int(maxRequestBytes / uint32_t(bytesPerLine)));
    for (int row = 0; row < canvas.height(); row += rowsPerBand) {
        const int rows = std::min(rowsPerBand, canvas.height() - row);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(canvas.width()), uint16_t(rows),
                      int16_t(area.x()), int16_t(area.y() + row), 0, screen->root_depth,
                      uint32_t(rows * bytesPerLine), canvas.constScanLine(row));
    }
    xcb_free_gc(c, gc);

    const uint32_t background = pixmap;
    // Clearing the whole root window (zero width and height reach its edges) repaints it with the
    // new background at once.
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &background);
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);

    // Our old pixmap lives on in the retained resources of the connection
    // that made it; ending that client frees it. Another program's pixmap
    // is left alone: ending its client could end more than a picture.
    if (previousIsOurs)
        xcb_kill_client(c, previous);

    // Both properties name the new pixmap, so programs reading either one find it.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, rootAtom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, esetrootAtom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    // Entries for other displays carry over from the previous note, this display's entry is added
    // or replaced, and the note is bound to the new pixmap's id.
    pictures.insert(display.key, imagePath);
    QJsonObject notes;
    notes.insert(QStringLiteral("pixmap"), qint64(pixmap));
    notes.insert(QStringLiteral("pictures"), pictures);
    const QByteArray text = QJsonDocument(notes).toJson(QJsonDocument::Compact);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, notesAtom, utf8, 8, uint32_t(text.size()),
                        text.constData());

    // Retaining permanently keeps the pixmap after this connection closes; a later call frees it
    // by ending this client, once its note names the pixmap.
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    xcb_ungrab_server(c);
    // A round trip makes every request above reach the server before the connection closes.
    Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // A failed round trip or a broken connection is reported as failure.
    if (!sync || xcb_connection_has_error(c)) {
        error = QStringLiteral("the X server closed the connection");
        return false;
    }
    return true;
}

} // namespace orvella
