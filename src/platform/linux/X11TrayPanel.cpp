/*
 * Judges whether the system tray's panel is dark. It tries the foreground colour the tray host
 * publishes first, and falls back to the median lightness of the screen pixels under the tray
 * icon. Each route returns nullopt when it cannot decide, and isDark tries the pixel route only
 * when the host route gives nothing. Both routes are static and keep no state between calls.
 */
#include "platform/linux/X11TrayPanel.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace orvella {
namespace {

// xcb allocates its replies with malloc, so unique_ptr needs a deleter that calls free.
struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t internAtom(xcb_connection_t *connection, const QByteArray &name)
{
    // only_if_exists is 1: an atom never created yields XCB_ATOM_NONE, which fromHostColours takes
    // as no answer.
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::uint16_t(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

std::optional<bool> X11TrayPanel::fromHostColours()
{
    if (!qGuiApp)
        return std::nullopt;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    // The screen number is the digits after the last dot in DISPLAY, so ":0.1" gives 1. Without a
    // dot it stays 0.
    int screen = 0;
    if (const char *display = std::getenv("DISPLAY")) {
        if (const char *dot = std::strrchr(display, '.'))
            screen = std::atoi(dot + 1);
    }
    // The tray manager of screen n owns the selection _NET_SYSTEM_TRAY_Sn, so its owner is the
    // window that carries the colours.
    const xcb_atom_t selection = internAtom(connection, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen));
    const xcb_atom_t colours = internAtom(connection, "_NET_SYSTEM_TRAY_COLORS");
    if (selection == XCB_ATOM_NONE || colours == XCB_ATOM_NONE)
        return std::nullopt;
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return std::nullopt;
    // Up to 12 cardinals are read, but only the first three are used.
    const Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, owner->owner, colours, XCB_ATOM_CARDINAL, 0, 12), nullptr));
    // Fewer than three 32-bit values cannot give a foreground colour.
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < int(3 * sizeof(std::uint32_t)))
        return std::nullopt;
    // Foreground red, green and blue, each 0..65535.
    const auto *values = static_cast<const std::uint32_t *>(xcb_get_property_value(property.get()));
    // The three values are 16-bit channels and fromRgba64 takes them unscaled, with alpha left
    // opaque.
    const QColor foreground = QColor::fromRgba64(quint16(values[0]), quint16(values[1]), quint16(values[2]));
    // A light foreground implies a dark panel. For example, white glyphs have lightness 1.0, which
    // gives true.
    return foreground.lightnessF() > 0.5;
}

std::optional<bool> X11TrayPanel::fromPixels(const QRect &iconGeometry)
{
    if (!iconGeometry.isValid())
        return std::nullopt;
    // screenAt works in global logical coordinates, and an icon off every screen gives no answer.
    QScreen *screen = QGuiApplication::screenAt(iconGeometry.center());
    if (!screen)
        return std::nullopt;
    // The icon's own square: its glyphs cover a small part of it, so the
    // middle lightness is the panel's.
    const QRect area = iconGeometry.translated(-screen->geometry().topLeft());
    const QImage pixels = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (pixels.isNull())
        return std::nullopt;
    std::vector<int> lightness;
    lightness.reserve(std::size_t(pixels.width() * pixels.height()));
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x)
            lightness.push_back(QColor(pixels.pixel(x, y)).lightness());
    }
    if (lightness.empty())
        return std::nullopt;
    // nth_element puts the median at the middle index without a full sort. With an even count it
    // is the upper of the two middle values.
    std::nth_element(lightness.begin(), lightness.begin() + std::ptrdiff_t(lightness.size() / 2), lightness.end());
    // QColor lightness runs 0..255, so a median below 128 counts as a dark panel.
    return lightness[lightness.size() / 2] < 128;
}

std::optional<bool> X11TrayPanel::isDark(const QRect &iconGeometry) const
{
    if (const std::optional<bool> host = fromHostColours())
        return host;
    return fromPixels(iconGeometry);
}

} // namespace orvella
