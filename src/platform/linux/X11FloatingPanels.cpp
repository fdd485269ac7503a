#include "platform/linux/X11FloatingPanels.h"

#include <QGuiApplication>
#include <QList>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <cstdlib>
#include <cstring>

namespace orvella {
namespace {

xcb_connection_t *x11Connection()
{
    if (!qGuiApp)
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const auto cookie = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

QList<xcb_atom_t> atomListProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    QList<xcb_atom_t> atoms;
    const auto cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return atoms;
    if (reply->format == 32) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i)
            atoms.append(values[i]);
    }
    std::free(reply);
    return atoms;
}

void setAtomList(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, const QList<xcb_atom_t> &atoms)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                        std::uint32_t(atoms.size()), atoms.constData());
}

} // namespace

void X11FloatingPanels::prepare(QWindow &window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const auto id = xcb_window_t(window.winId());

    // A notification-type window is stacked over normal and full-screen
    // windows and skipped by focus cycling; utility is the fallback for window
    // managers that do not know the type.
    setAtomList(connection, id, internAtom(connection, "_NET_WM_WINDOW_TYPE"),
                {internAtom(connection, "_NET_WM_WINDOW_TYPE_NOTIFICATION"),
                 internAtom(connection, "_NET_WM_WINDOW_TYPE_UTILITY")});

    // Read by the window manager when the window is mapped; Qt merges its own
    // states into this list instead of replacing it.
    const xcb_atom_t netWmState = internAtom(connection, "_NET_WM_STATE");
    QList<xcb_atom_t> states = atomListProperty(connection, id, netWmState);
    for (const char *name : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                             "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t state = internAtom(connection, name);
        if (!states.contains(state))
            states.append(state);
    }
    setAtomList(connection, id, netWmState, states);

    const std::uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, internAtom(connection, "_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);

    // The "no input" model of ICCCM: input hint false and no WM_TAKE_FOCUS, so
    // no window manager hands the panel the keyboard, not even on a click.
    const xcb_atom_t wmProtocols = internAtom(connection, "WM_PROTOCOLS");
    QList<xcb_atom_t> protocols = atomListProperty(connection, id, wmProtocols);
    protocols.removeAll(internAtom(connection, "WM_TAKE_FOCUS"));
    setAtomList(connection, id, wmProtocols, protocols);

    xcb_icccm_wm_hints_t hints;
    std::memset(&hints, 0, sizeof hints);
    xcb_icccm_get_wm_hints_reply(connection, xcb_icccm_get_wm_hints(connection, id), &hints, nullptr);
    xcb_icccm_wm_hints_set_input(&hints, 0);
    xcb_icccm_set_wm_hints(connection, id, &hints);

    // Compositors that blur behind a window (KWin) do so for the whole window
    // when this property is present and empty; others ignore it.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, internAtom(connection, "_KDE_NET_WM_BLUR_BEHIND_REGION"),
                        XCB_ATOM_CARDINAL, 32, 0, nullptr);

    xcb_flush(connection);
}

bool X11FloatingPanels::translucencyAvailable() const
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return false;
    const xcb_atom_t selection = internAtom(connection, "_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!reply)
        return false;
    const bool owned = reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

} // namespace orvella
