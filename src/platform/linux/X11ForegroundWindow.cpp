/*
 * Decides whether the active window is full screen. It reads the root window's _NET_ACTIVE_WINDOW
 * and then that window's _NET_WM_STATE, using Qt's own xcb connection. Each call interns its atoms
 * and makes blocking round trips, and any missing piece (no X11, no atom, no active window)
 * answers false.
 */
#include "platform/linux/X11ForegroundWindow.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace orvella {
namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    // only_if_exists is 1, so an atom that no client has created comes back as XCB_ATOM_NONE.
    // isFullScreen takes that as no EWMH support and answers false.
    const auto cookie = xcb_intern_atom(connection, 1, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The 32-bit values of a property, at most `limit` of them.
QList<std::uint32_t> property32(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                                xcb_atom_t type, std::uint32_t limit)
{
    QList<std::uint32_t> values;
    // The length counts 32-bit units from offset 0, so values past `limit` are never fetched.
    const auto cookie = xcb_get_property(connection, 0, window, property, type, 0, limit);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return values;
    // A property of another type returns no value, and an 8- or 16-bit format is not read. Either
    // way the list stays empty.
    if (reply->format == 32) {
        const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(std::uint32_t));
        for (int i = 0; i < count; ++i)
            values.append(data[i]);
    }
    std::free(reply);
    return values;
}

} // namespace

bool X11ForegroundWindow::isFullScreen() const
{
    if (!qGuiApp)
        return false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const xcb_atom_t activeAtom = internAtom(connection, "_NET_ACTIVE_WINDOW");
    const xcb_atom_t stateAtom = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t fullScreenAtom = internAtom(connection, "_NET_WM_STATE_FULLSCREEN");
    if (activeAtom == XCB_ATOM_NONE || stateAtom == XCB_ATOM_NONE || fullScreenAtom == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Only the first value, the active window's id, is needed.
    const QList<std::uint32_t> active = property32(connection, root, activeAtom, XCB_ATOM_WINDOW, 1);
    if (active.isEmpty() || active.first() == XCB_WINDOW_NONE)
        return false;
    // At most 64 state atoms are checked for the full-screen one.
    return property32(connection, active.first(), stateAtom, XCB_ATOM_ATOM, 64).contains(fullScreenAtom);
}

} // namespace orvella
