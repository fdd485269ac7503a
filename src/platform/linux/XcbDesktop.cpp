/*
 * Keeps wallpaper windows on an X11 desktop stacked just above the desktop window, and tells each
 * one whether it can currently be seen. It opens a connection of its own and watches the root and
 * every managed client for stacking, property and structure changes. Bursts of events are folded
 * into one evaluate() call by a 30 ms single-shot timer. evaluate() reads the client lists, the
 * real stacking and each window's geometry, type, desktop and struts. It then maps clients to
 * their top-level frames, builds layers for DesktopOcclusion, restacks misplaced surfaces and
 * finally reports visibility and icon hiding to each surface. Without a connection most of this is
 * skipped.
 */
#include "platform/linux/XcbDesktop.h"

#include "platform/ScreenKey.h"
#include "platform/Trace.h"
#include "platform/linux/DesktopOcclusion.h"
#include "platform/linux/XcbWallpaperSurface.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QSocketNotifier>

#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvella {

namespace {

// The _NET_WM_DESKTOP value of a window shown on every desktop.
constexpr quint32 allDesktops = 0xFFFFFFFFu;
// The ICCCM IconicState as the first value of WM_STATE, meaning the window is minimised.
constexpr quint32 iconicState = 3;
// Window managers nest a client at most this deep inside their frames.
constexpr int maxFrameDepth = 4;
// A window manager that keeps putting something between the desktop window
// and the wallpaper is not fought: a few restacks, then a pause.
constexpr int restackBurst = 10;
// The span within which restackBurst restacks are allowed before mayRestack starts refusing.
constexpr qint64 restackBurstMs = 5000;
// After a see-through desktop window is found, up to this many extra evaluations follow, one per
// interval. This lets a window whose pixels change after the first sampling be judged again.
constexpr int seeThroughRechecks = 5;
constexpr int seeThroughRecheckMs = 1000;

// Owns one xcb reply and frees it when leaving scope. Copying is deleted, so the pointer has a
// single owner.
template <typename T>
struct Reply
{
    explicit Reply(T *reply)
        : value(reply)
    {
    }
    ~Reply() { std::free(value); }
    Reply(const Reply &) = delete;
    Reply &operator=(const Reply &) = delete;
    T *operator->() const { return value; }
    explicit operator bool() const { return value != nullptr; }
    T *value;
};

// Blocks for the reply to an intern request sent earlier. A failed request gives XCB_ATOM_NONE.
xcb_atom_t intern(xcb_connection_t *c, xcb_intern_atom_cookie_t cookie)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a property reply (atoms, windows, cardinals).
QList<quint32> values32(xcb_get_property_reply_t *reply)
{
    QList<quint32> list;
    // A missing reply, a property of another type (format 0) or 8- and 16-bit data all give an
    // empty list.
    if (!reply || reply->format != 32)
        return list;
    const int count = xcb_get_property_value_length(reply) / 4;
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
    for (int i = 0; i < count; ++i)
        list.append(data[i]);
    return list;
}

// The length counts 32-bit units, so the default reads up to 64 values.
xcb_get_property_cookie_t getProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                      quint32 length = 64)
{
    return xcb_get_property(c, 0, window, property, type, 0, length);
}

// Qt gives display frames in device-independent pixels; X11 wants real ones.
// Without a RandR monitor to ask, Qt keeps a screen's origin and scales its size.
QRect scaledFrameFor(const QRect &logical)
{
    // Example: a logical frame at 0,0 of 1280x720 on a screen with ratio 2 becomes 0,0 of
    // 2560x1440, with the origin left unscaled. With no Qt application, or no screen at that
    // origin, the ratio stays 1.
    qreal ratio = 1.0;
    if (qGuiApp) {
        const auto screens = QGuiApplication::screens();
        for (const QScreen *screen : screens) {
            if (screen->geometry().topLeft() == logical.topLeft()) {
                ratio = screen->devicePixelRatio();
                break;
            }
        }
    }
    return QRect(logical.topLeft(), (QSizeF(logical.size()) * ratio).toSize());
}

// The first type the window names that we know decides (as window managers do);
// no type at all is a normal window.
DesktopOcclusion::Kind kindOf(const QList<quint32> &types, const XcbAtoms &a)
{
    for (const quint32 type : types) {
        if (type == a.typeDesktop)
            return DesktopOcclusion::Kind::desktop;
        if (type == a.typeDock)
            return DesktopOcclusion::Kind::dock;
        if (type == a.typeNormal || type == a.typeDialog || type == a.typeUtility || type == a.typeToolbar
            || type == a.typeSplash)
            return DesktopOcclusion::Kind::normal;
    }
    // Unknown types are skipped, so a list naming only unknown types ends up popup while an empty
    // list counts as normal.
    return types.isEmpty() ? DesktopOcclusion::Kind::normal : DesktopOcclusion::Kind::popup;
}

// The screen-edge space a panel reserves, in root coordinates: the partial
// strut (12 values) where there is one, else the whole-edge strut (4).
QList<QRect> strutRects(const QList<quint32> &partial, const QList<quint32> &whole, const QRect &root)
{
    QList<QRect> rects;
    const int w = root.width();
    const int h = root.height();
    // Strut ends are inclusive, so 0..1079 spans 1080 pixels.
    const auto span = [](quint32 from, quint32 to) { return int(to) - int(from) + 1; };
    // The partial order is the left, right, top and bottom widths, then start/end pairs for the
    // left, right, top and bottom edges. Example: left 48 with a range of 0..1079 gives the rect
    // 0,0 48x1080.
    if (partial.size() >= 12) {
        const auto v = [&](int i) { return int(partial.at(i)); };
        if (v(0) > 0)
            rects.append(QRect(0, v(4), v(0), span(partial.at(4), partial.at(5))));
        if (v(1) > 0)
            rects.append(QRect(w - v(1), v(6), v(1), span(partial.at(6), partial.at(7))));
        if (v(2) > 0)
            rects.append(QRect(v(8), 0, span(partial.at(8), partial.at(9)), v(2)));
        if (v(3) > 0)
            rects.append(QRect(v(10), h - v(3), span(partial.at(10), partial.at(11)), v(3)));
    } else if (whole.size() >= 4) {
        // Whole-edge struts span the root's full height or width.
        if (whole.at(0) > 0)
            rects.append(QRect(0, 0, int(whole.at(0)), h));
        if (whole.at(1) > 0)
            rects.append(QRect(w - int(whole.at(1)), 0, int(whole.at(1)), h));
        if (whole.at(2) > 0)
            rects.append(QRect(0, 0, w, int(whole.at(2))));
        if (whole.at(3) > 0)
            rects.append(QRect(0, h - int(whole.at(3)), w, int(whole.at(3))));
    }
    return rects;
}

} // namespace

XcbDesktop::XcbDesktop()
    : atomTable(std::make_unique<XcbAtoms>())
{
    // A connection separate from Qt's. screenNumber receives the screen named by DISPLAY.
    connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect never returns null, and a failed connection must still be disconnected to be
    // freed.
    if (xcb_connection_has_error(connection)) {
        trace(QStringLiteral("[WallpaperSurface] no X11 connection; wallpapers stay invisible"));
        xcb_disconnect(connection);
        connection = nullptr;
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the screen that xcb_connect chose, stopping if the setup lists fewer screens.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    root = it.data->root;
    visual = it.data->root_visual;
    black = it.data->black_pixel;
    rootRect = QRect(0, 0, it.data->width_in_pixels, it.data->height_in_pixels);

    // The compositing manager of screen n owns the selection _NET_WM_CM_Sn.
    const QByteArray compositorSelection = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    const char *names[] = {"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_UTILITY",
                           "_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_SPLASH", "_NET_WM_STATE",
                           "_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                           "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_HIDDEN", "_NET_WM_DESKTOP",
                           "_NET_CURRENT_DESKTOP", "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING",
                           "_NET_FRAME_EXTENTS", "WM_STATE", "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_PID",
                           "_NET_WM_STRUT", "_NET_WM_STRUT_PARTIAL", compositorSelection.constData(),
                           "_NET_WM_BYPASS_COMPOSITOR", "_NET_RESTACK_WINDOW", "_NET_SUPPORTING_WM_CHECK"};
    quint32 *targets[] = {&atomTable->windowType, &atomTable->typeDesktop, &atomTable->typeNormal,
                          &atomTable->typeDialog, &atomTable->typeDock, &atomTable->typeUtility,
                          &atomTable->typeToolbar, &atomTable->typeSplash, &atomTable->state,
                          &atomTable->stateBelow, &atomTable->stateSticky, &atomTable->stateSkipTaskbar,
                          &atomTable->stateSkipPager, &atomTable->stateHidden, &atomTable->wmDesktop,
                          &atomTable->currentDesktop, &atomTable->clientList, &atomTable->clientListStacking,
                          &atomTable->frameExtents, &atomTable->wmState, &atomTable->netWmName,
                          &atomTable->utf8String, &atomTable->wmPid, &atomTable->strut, &atomTable->strutPartial,
                          &atomTable->compositor, &atomTable->bypassCompositor, &atomTable->restackWindow,
                          &atomTable->supportingWmCheck};
    // names and targets pair up by index, so the two lists must stay in the same order and length.
    static_assert(std::size(names) == std::size(targets));
    // Every intern request goes out before any reply is awaited, so the whole table costs one
    // round trip.
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const char *name : names)
        cookies.push_back(xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name));
    for (size_t i = 0; i < cookies.size(); ++i)
        *targets[i] = intern(connection, cookies[i]);

    // Needs the atoms just interned. When not unmanaged, a surface is placed through its frame and
    // restacked with a _NET_RESTACK_WINDOW request. Otherwise it is restacked directly with
    // ConfigureWindow.
    unmanaged = windowManagerName() != QLatin1String("KWin");

    // Stacking, desktop switches and window moves anywhere can change what
    // covers a wallpaper or where it belongs.
    const quint32 rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // X keeps one event mask per client per window, so this mask does not disturb other programs'
    // masks on the root.
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &rootEvents);
    xcb_flush(connection);

    // Fires when the socket has unread data. The notifier is owned by this object.
    notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { processEvents(true); });
    // Replies can carry events in with them; handle those before sleeping.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { processEvents(false); });

    // The first event starts the timer and later ones within 30 ms add nothing, so a burst costs
    // one evaluation.
    evaluation.setSingleShot(true);
    evaluation.setInterval(30);
    connect(&evaluation, &QTimer::timeout, this, &XcbDesktop::evaluate);
    // Fires evaluate() again one second after a pass that found a see-through desktop window.
    recheck.setSingleShot(true);
    recheck.setInterval(seeThroughRecheckMs);
    connect(&recheck, &QTimer::timeout, this, &XcbDesktop::evaluate);
}

XcbDesktop::~XcbDesktop()
{
    if (connection)
        xcb_disconnect(connection);
}

// The display's area in X11 pixels: the RandR monitor whose name gives the
// display's key, else the frame scaled as Qt scales it.
QRect XcbDesktop::nativeFrame(const QString &key, const QRect &frame) const
{
    if (connection) {
        const xcb_query_extension_reply_t *randr = xcb_get_extension_data(connection, &xcb_randr_id);
        if (randr && randr->present) {
            Reply<xcb_randr_get_monitors_reply_t> monitors(
                xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, root, 1), nullptr));
            if (monitors) {
                for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.value); it.rem;
                     xcb_randr_monitor_info_next(&it)) {
                    Reply<xcb_get_atom_name_reply_t> name(
                        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, it.data->name), nullptr));
                    if (!name)
                        continue;
                    const QString connector = QString::fromUtf8(xcb_get_atom_name_name(name.value),
                                                                xcb_get_atom_name_name_length(name.value));
                    // A monitor matches when its connector's key equals the display's key. Its
                    // rectangle is already in X11 pixels.
                    if (screenKeyForConnector(connector) == key)
                        return QRect(it.data->x, it.data->y, it.data->width, it.data->height);
                }
            }
        }
    }
    // Reached with no connection, no RandR, no reply or no matching monitor.
    return scaledFrameFor(frame);
}

void XcbDesktop::add(XcbWallpaperSurface *surface)
{
    // Evaluation is deferred, so several adds in a row cost one pass.
    surfaces.append(surface);
    scheduleEvaluation();
}

void XcbDesktop::remove(XcbWallpaperSurface *surface)
{
    // No evaluation is scheduled. The remaining surfaces are judged again at the next change.
    surfaces.removeAll(surface);
}

XcbWallpaperSurface *XcbDesktop::surfaceFor(quint32 window) const
{
    for (XcbWallpaperSurface *surface : surfaces) {
        // A linear search over the surfaces' top windows. Null means the window is not one of
        // ours.
        if (surface->window == window)
            return surface;
    }
    return nullptr;
}

void XcbDesktop::flush()
{
    if (connection)
        xcb_flush(connection);
}

void XcbDesktop::scheduleEvaluation()
{
    // A running timer is not restarted, so a steady stream of events still evaluates every 30 ms
    // instead of being put off indefinitely.
    if (!evaluation.isActive())
        evaluation.start();
}

void XcbDesktop::processEvents(bool readSocket)
{
    if (!connection)
        return;
    // readSocket true also reads new data from the socket. false only drains events already queued
    // in memory, such as those that arrived with replies, without touching the socket.
    while (xcb_generic_event_t *event
           = readSocket ? xcb_poll_for_event(connection) : xcb_poll_for_queued_event(connection)) {
        handleEvent(event);
        std::free(event);
    }
    // Traced once: disabling the notifier also stops further activations on the dead socket.
    if (xcb_connection_has_error(connection) && notifier->isEnabled()) {
        trace(QStringLiteral("[WallpaperSurface] X11 connection lost"));
        notifier->setEnabled(false);
    }
}

void XcbDesktop::handleEvent(const void *raw)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(raw);
    // The top bit marks events delivered through SendEvent. It is masked off so those are handled
    // alike.
    switch (event->response_type & ~0x80) {
    case 0:
        break; // an error about a window that has gone meanwhile
    case XCB_VISIBILITY_NOTIFY: {
        const auto *visibility = static_cast<const xcb_visibility_notify_event_t *>(raw);
        if (XcbWallpaperSurface *surface = surfaceFor(visibility->window)) {
            // Only the fully obscured state counts. Partial obscuring leaves the surface eligible
            // to be visible.
            surface->fullyObscured = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
            scheduleEvaluation();
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = static_cast<const xcb_property_notify_event_t *>(raw);
        const XcbAtoms &a = *atomTable;
        const xcb_atom_t atom = property->atom;
        // Only properties that bear on stacking, desktop membership, frames, types or struts
        // schedule work. Others, such as names, are ignored.
        if (atom == a.clientListStacking || atom == a.clientList || atom == a.currentDesktop || atom == a.state
            || atom == a.wmDesktop || atom == a.wmState || atom == a.frameExtents || atom == a.windowType
            || atom == a.strut || atom == a.strutPartial)
            scheduleEvaluation();
        break;
    }
    case XCB_CREATE_NOTIFY: {
        // The player draws into a window of its own inside ours; it must let
        // clicks through as well.
        const auto *created = static_cast<const xcb_create_notify_event_t *>(raw);
        if (surfaceFor(created->parent)) {
            // An empty SK_INPUT shape leaves the child window with no input region, so pointer
            // events pass through it.
            xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                                 created->window, 0, 0, 0, nullptr);
            xcb_flush(connection);
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_DESTROY_NOTIFY:
    case XCB_REPARENT_NOTIFY:
        // These arrive both through the root's substructure mask and through each watched client's
        // structure mask.
        scheduleEvaluation();
        break;
    default:
        break;
    }
}

void XcbDesktop::watchClients(const QList<quint32> &clients)
{
    // Only clients new since the last call get their mask set. Windows that left the list are just
    // forgotten, and their mask is not withdrawn.
    const quint32 clientEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    QSet<quint32> now;
    for (const quint32 client : clients) {
        now.insert(client);
        if (!watchedClients.contains(client))
            xcb_change_window_attributes(connection, client, XCB_CW_EVENT_MASK, &clientEvents);
    }
    watchedClients = now;
}

QString XcbDesktop::windowManagerName()
{
    // Reads up to 256 32-bit units, which is 1024 bytes of name.
    const auto read = [this](xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
        return Reply<xcb_get_property_reply_t>(
            xcb_get_property_reply(connection, getProperty(connection, window, property, type, 256), nullptr));
    };
    // The root's _NET_SUPPORTING_WM_CHECK names a child window, and that window's _NET_WM_NAME is
    // the window manager's name. If either is missing, or the name is not 8-bit UTF8_STRING data,
    // the result is empty.
    const Reply<xcb_get_property_reply_t> check = read(root, atomTable->supportingWmCheck, XCB_ATOM_WINDOW);
    const QList<quint32> checkWindow = values32(check.value);
    if (checkWindow.isEmpty())
        return {};
    const Reply<xcb_get_property_reply_t> name = read(checkWindow.first(), atomTable->netWmName, atomTable->utf8String);
    if (!name || name->format != 8)
        return {};
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(name.value)),
                             xcb_get_property_value_length(name.value));
}

// The window's top-level ancestor (a frame, when a window manager holds it).
quint32 XcbDesktop::topLevelOf(quint32 window, const QHash<quint32, qsizetype> &indexOf)
{
    // Walks parent links until it meets a child of the root. Example: a client inside a frame that
    // sits inside a decoration reaches the frame in two steps. It gives XCB_NONE when a query
    // fails or the walk runs past maxFrameDepth.
    for (int depth = 0; depth <= maxFrameDepth && window != XCB_NONE; ++depth) {
        if (indexOf.contains(window))
            return window;
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        window = tree ? tree->parent : xcb_window_t(XCB_NONE);
    }
    return XCB_NONE;
}

bool XcbDesktop::mayRestack(XcbWallpaperSurface *surface)
{
    // A window opens on the first restack, or once 5 s have passed since the current window
    // opened, and the count starts again from zero.
    if (!surface->restackClock.isValid() || surface->restackClock.elapsed() > restackBurstMs) {
        surface->restackClock.start();
        surface->restacks = 0;
    }
    // Up to 10 restacks are allowed per window. The 11th is refused and traced, and later ones are
    // refused silently until the window reopens.
    if (++surface->restacks > restackBurst) {
        if (surface->restacks == restackBurst + 1)
            trace(QStringLiteral("[WallpaperSurface] the window manager keeps restacking the wallpaper; waiting"));
        return false;
    }
    return true;
}

// All requests go out before any reply is read, so one evaluation costs a
// round trip per level of window-manager frames.
void XcbDesktop::evaluate()
{
    // Nothing to judge without a connection or at least one surface.
    if (!connection || surfaces.isEmpty())
        return;
    const XcbAtoms &a = *atomTable;
    xcb_connection_t *c = connection;

    // All six root requests are sent before any reply is read.
    auto currentCookie = getProperty(c, root, a.currentDesktop, XCB_ATOM_CARDINAL, 1);
    auto stackingCookie = getProperty(c, root, a.clientListStacking, XCB_ATOM_WINDOW, 4096);
    auto listCookie = getProperty(c, root, a.clientList, XCB_ATOM_WINDOW, 4096);
    auto treeCookie = xcb_query_tree(c, root);
    auto rootGeometryCookie = xcb_get_geometry(c, root);
    auto compositorCookie = xcb_get_selection_owner(c, a.compositor);
    Reply<xcb_get_property_reply_t> currentReply(xcb_get_property_reply(c, currentCookie, nullptr));
    Reply<xcb_get_property_reply_t> stackingReply(xcb_get_property_reply(c, stackingCookie, nullptr));
    Reply<xcb_get_property_reply_t> listReply(xcb_get_property_reply(c, listCookie, nullptr));
    Reply<xcb_query_tree_reply_t> treeReply(xcb_query_tree_reply(c, treeCookie, nullptr));
    Reply<xcb_get_geometry_reply_t> rootGeometry(xcb_get_geometry_reply(c, rootGeometryCookie, nullptr));
    Reply<xcb_get_selection_owner_reply_t> compositorReply(xcb_get_selection_owner_reply(c, compositorCookie, nullptr));
    // The root's size can change at run time, and right and bottom struts are measured from it.
    if (rootGeometry)
        rootRect = QRect(0, 0, rootGeometry->width, rootGeometry->height);
    // A compositor runs when someone owns _NET_WM_CM_Sn. Only then can a 32-bit desktop window be
    // see-through.
    const bool compositing = compositorReply && compositorReply->owner != XCB_NONE;
    const QList<quint32> currentValues = values32(currentReply.value);
    // A missing _NET_CURRENT_DESKTOP counts as desktop 0.
    const quint32 currentDesktop = currentValues.isEmpty() ? 0 : currentValues.first();
    QList<quint32> clients = values32(stackingReply.value);
    // The stacking list is preferred. A window manager without one falls back to the plain client
    // list.
    if (clients.isEmpty())
        clients = values32(listReply.value);
    // Surfaces are dropped from the clients so they never count as covering themselves.
    for (const XcbWallpaperSurface *surface : std::as_const(surfaces))
        clients.removeAll(surface->window);
    watchClients(clients);

    // The top-level windows, bottom to top: the real stacking.
    QList<quint32> stack;
    // query_tree lists the root's children from bottom to top, which is the order the server
    // stacks them.
    if (treeReply) {
        const xcb_window_t *children = xcb_query_tree_children(treeReply.value);
        for (int i = 0; i < xcb_query_tree_children_length(treeReply.value); ++i)
            stack.append(children[i]);
    }
    QHash<quint32, qsizetype> indexOf;
    for (qsizetype i = 0; i < stack.size(); ++i)
        indexOf.insert(stack.at(i), i);

    struct ClientCookies
    {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
        xcb_query_tree_cookie_t tree;
        xcb_get_property_cookie_t type, desktop, state, extents, strutPartial, strut;
    };
    std::vector<ClientCookies> clientCookies;
    // Ten requests per client, all sent before the first reply is read.
    for (const quint32 client : std::as_const(clients)) {
        clientCookies.push_back({xcb_get_window_attributes(c, client), xcb_get_geometry(c, client),
                                 xcb_translate_coordinates(c, client, root, 0, 0), xcb_query_tree(c, client),
                                 getProperty(c, client, a.windowType, XCB_ATOM_ATOM),
                                 getProperty(c, client, a.wmDesktop, XCB_ATOM_CARDINAL, 1),
                                 getProperty(c, client, a.state, XCB_ATOM_ATOM),
                                 getProperty(c, client, a.frameExtents, XCB_ATOM_CARDINAL, 4),
                                 getProperty(c, client, a.strutPartial, XCB_ATOM_CARDINAL, 12),
                                 getProperty(c, client, a.strut, XCB_ATOM_CARDINAL, 4)});
    }
    struct SurfaceCookies
    {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t wmState, state, desktop;
    };
    // WM_STATE is requested with WM_STATE as its type, as ICCCM defines it. Its first value is the
    // state.
    std::vector<SurfaceCookies> surfaceCookies;
    for (const XcbWallpaperSurface *surface : std::as_const(surfaces)) {
        surfaceCookies.push_back({xcb_get_window_attributes(c, surface->window),
                                  getProperty(c, surface->window, a.wmState, a.wmState, 2),
                                  getProperty(c, surface->window, a.state, XCB_ATOM_ATOM),
                                  getProperty(c, surface->window, a.wmDesktop, XCB_ATOM_CARDINAL, 1)});
    }

    // A window with no desktop property, on all desktops or on the current desktop counts as being
    // on it.
    const auto onCurrentDesktop = [currentDesktop](xcb_get_property_reply_t *reply) {
        const QList<quint32> desktop = values32(reply);
        return desktop.isEmpty() || desktop.first() == allDesktops || desktop.first() == currentDesktop;
    };

    // Per-client facts for this pass. layer stays -1 until the client or one of its ancestors is
    // found among the root's children.
    struct Client
    {
        DesktopOcclusion::Window window;
        quint32 id = XCB_NONE;
        QSize size;
        bool maybeSeeThrough = false;
        bool opaque = true;
        quint32 ancestor = XCB_NONE; // walks up to the top-level window
        qsizetype layer = -1;        // index of the top-level window in `stack`
    };
    QList<Client> known;
    for (qsizetype i = 0; i < clients.size(); ++i) {
        const ClientCookies &cookies = clientCookies[size_t(i)];
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, cookies.attributes, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, cookies.geometry, nullptr));
        Reply<xcb_translate_coordinates_reply_t> position(xcb_translate_coordinates_reply(c, cookies.position, nullptr));
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookies.tree, nullptr));
        Reply<xcb_get_property_reply_t> type(xcb_get_property_reply(c, cookies.type, nullptr));
        Reply<xcb_get_property_reply_t> desktop(xcb_get_property_reply(c, cookies.desktop, nullptr));
        Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(c, cookies.state, nullptr));
        Reply<xcb_get_property_reply_t> extents(xcb_get_property_reply(c, cookies.extents, nullptr));
        Reply<xcb_get_property_reply_t> strutPartial(xcb_get_property_reply(c, cookies.strutPartial, nullptr));
        Reply<xcb_get_property_reply_t> strut(xcb_get_property_reply(c, cookies.strut, nullptr));
        // Every reply is taken, and freed, even when skipping. A window that vanished meanwhile
        // lacks the core replies and is left out.
        if (!attributes || !geometry || !position)
            continue;
        Client client;
        DesktopOcclusion::Window &window = client.window;
        window.kind = kindOf(values32(type.value), a);
        window.shown = attributes->map_state == XCB_MAP_STATE_VIEWABLE && onCurrentDesktop(desktop.value)
            && !values32(state.value).contains(a.stateHidden);
        const QList<quint32> frame = values32(extents.value); // left, right, top, bottom
        const int left = frame.size() == 4 ? int(frame[0]) : 0;
        const int right = frame.size() == 4 ? int(frame[1]) : 0;
        const int top = frame.size() == 4 ? int(frame[2]) : 0;
        const int bottom = frame.size() == 4 ? int(frame[3]) : 0;
        // Frame extents widen the client to its decorated frame. Example: position 100,50 and size
        // 800x600 with extents 2,2,30,2 give 98,20 804x632.
        window.frame = QRect(position->dst_x - left, position->dst_y - top, geometry->width + left + right,
                             geometry->height + top + bottom);
        window.struts = strutRects(values32(strutPartial.value), values32(strut.value), rootRect);
        // Only a 32-bit desktop window under a compositor is sampled for transparency below.
        client.maybeSeeThrough = compositing && geometry->depth == 32 && window.kind == DesktopOcclusion::Kind::desktop;
        client.id = clients.at(i);
        client.size = QSize(geometry->width, geometry->height);
        const quint32 id = clients.at(i);
        // A client that is itself a child of the root gets its layer at once. Others start the
        // walk from their parent.
        if (indexOf.contains(id))
            client.layer = indexOf.value(id);
        else if (tree)
            client.ancestor = tree->parent;
        known.append(client);
    }
    // Up through the window manager's frames, one round trip per level.
    for (int depth = 0; depth < maxFrameDepth; ++depth) {
        // Each level sends one query_tree per unresolved client and reads them all before the next
        // level. The depth, not the number of clients, sets the round trips.
        std::vector<std::pair<qsizetype, xcb_query_tree_cookie_t>> pending;
        for (qsizetype i = 0; i < known.size(); ++i) {
            Client &client = known[i];
            // A client whose walk reached the root, or failed, is left without a layer.
            if (client.layer >= 0 || client.ancestor == XCB_NONE || client.ancestor == root)
                continue;
            if (indexOf.contains(client.ancestor))
                client.layer = indexOf.value(client.ancestor);
            else
                pending.emplace_back(i, xcb_query_tree(c, client.ancestor));
        }
        if (pending.empty())
            break;
        for (const auto &[i, cookie] : pending) {
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookie, nullptr));
            known[i].ancestor = tree ? tree->parent : xcb_window_t(XCB_NONE);
        }
    }
    // The parents fetched at the last level are matched without another query.
    for (Client &client : known) {
        if (client.layer < 0 && indexOf.contains(client.ancestor))
            client.layer = indexOf.value(client.ancestor);
    }

    // A desktop window with an alpha channel lets a compositor show what is
    // below it, but most paint an opaque backdrop all the same (Plasma's
    // does): its own pixels say which. Opaque unless every sample is clear.
    QSet<quint32> seeThrough;
    {
        // Five 1x1 samples per candidate: the centre and the four quarter points. For example,
        // 0.25 of a 1920 width is x 480.
        std::vector<std::pair<qsizetype, xcb_get_image_cookie_t>> samples;
        for (qsizetype i = 0; i < known.size(); ++i) {
            const Client &client = known.at(i);
            if (!client.maybeSeeThrough || !client.window.shown || client.size.isEmpty())
                continue;
            for (const QPointF &at : {QPointF(0.5, 0.5), QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75),
                                      QPointF(0.75, 0.75)}) {
                // A plane mask of ~0u asks for every plane. The top byte of the 32-bit pixel is
                // then read as alpha.
                samples.emplace_back(i, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, client.id,
                                                      int16_t(at.x() * client.size.width()),
                                                      int16_t(at.y() * client.size.height()), 1, 1, ~0u));
            }
        }
        QHash<qsizetype, int> clear;
        QSet<qsizetype> sampled;
        for (const auto &[i, cookie] : samples) {
            Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(c, cookie, nullptr));
            // A failed sample is skipped. Since opaque is cleared only at five clear samples, a
            // window needs all five to succeed and be clear.
            if (!image || xcb_get_image_data_length(image.value) < 4)
                continue;
            sampled.insert(i);
            quint32 pixel = 0;
            std::memcpy(&pixel, xcb_get_image_data(image.value), 4);
            // Any alpha below 0xFF counts as clear, not just zero.
            if ((pixel >> 24) != 0xFF)
                clear[i] += 1;
        }
        for (const qsizetype i : std::as_const(sampled)) {
            if (clear.value(i) == 5) {
                known[i].opaque = false;
                known[i].window.seeThrough = true;
                seeThrough.insert(known.at(i).id);
            }
        }
    }
    // A change in which desktop windows are see-through restarts the recheck budget.
    if (seeThrough != seeThroughDesktops) {
        seeThroughDesktops = seeThrough;
        rechecks = 0;
    }
    // Up to five rechecks, one second apart, while a see-through desktop window exists. After that
    // only events trigger evaluation.
    if (!seeThrough.isEmpty() && rechecks < seeThroughRechecks) {
        ++rechecks;
        recheck.start();
    }

    // Every child of the root gets a layer, so indices match stack. Children with no shown client
    // keep this default entry with an empty frame and the popup kind.
    QList<DesktopOcclusion::Layer> layers(stack.size(), DesktopOcclusion::Layer{{}, DesktopOcclusion::Kind::popup, false, true});
    // Maps a layer back to its client window, because the window manager is asked to restack
    // relative to a client id rather than a frame.
    QList<quint32> layerClient(stack.size(), XCB_NONE);
    for (const Client &client : std::as_const(known)) {
        if (client.layer >= 0 && client.window.shown) {
            layers[client.layer] = DesktopOcclusion::Layer{client.window.frame, client.window.kind, true, client.opaque};
            layerClient[client.layer] = client.id;
        }
    }

    // Reading the replies may have queued events; they are handled before sleeping.
    struct Result
    {
        XcbWallpaperSurface *surface;
        bool visible;
        bool hidingIcons;
    };
    QList<Result> results;
    // surfaceCookies follow the order of surfaces at request time. No callback has run since then,
    // so the indices still match.
    for (size_t i = 0; i < surfaceCookies.size(); ++i) {
        XcbWallpaperSurface *surface = surfaces.at(qsizetype(i));
        const SurfaceCookies &cookies = surfaceCookies[i];
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, cookies.attributes, nullptr));
        Reply<xcb_get_property_reply_t> wmState(xcb_get_property_reply(c, cookies.wmState, nullptr));
        Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(c, cookies.state, nullptr));
        Reply<xcb_get_property_reply_t> desktop(xcb_get_property_reply(c, cookies.desktop, nullptr));
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        // When not unmanaged, the surface's place is its frame's index. Otherwise its own window
        // is a child of the root. -1 means it was not found.
        const qsizetype self = indexOf.value(unmanaged ? surface->window : topLevelOf(surface->window, indexOf), -1);

        // Only a surface that is ordered front, mapped and found in the stacking is restacked.
        if (surface->orderedFront && viewable && self >= 0) {
            if (const auto restack = DesktopOcclusion::placement(surface->xFrame, layers, self)) {
                if (mayRestack(surface)) {
                    // restack->above is an index into stack. With no index, the surface goes to
                    // the bottom.
                    if (unmanaged && restack->above) {
                        const quint32 values[] = {stack.at(*restack->above), XCB_STACK_MODE_ABOVE};
                        xcb_configure_window(c, surface->window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                                             values);
                    } else if (unmanaged) {
                        const quint32 below = XCB_STACK_MODE_BELOW;
                        xcb_configure_window(c, surface->window, XCB_CONFIG_WINDOW_STACK_MODE, &below);
                    } else {
                        // Asked of the window manager as a pager would (source 2).
                        xcb_client_message_event_t message;
                        std::memset(&message, 0, sizeof message);
                        message.response_type = XCB_CLIENT_MESSAGE;
                        message.format = 32;
                        message.window = surface->window;
                        message.type = a.restackWindow;
                        message.data.data32[0] = 2;
                        // The sibling is the client window of that layer, or XCB_NONE when the
                        // surface goes to the bottom.
                        message.data.data32[1] = restack->above ? layerClient.at(*restack->above) : XCB_NONE;
                        message.data.data32[2] = restack->above ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW;
                        xcb_send_event(c, 0, root,
                                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                       reinterpret_cast<const char *>(&message));
                    }
                    // No result is recorded for a surface just restacked, so its visibility and
                    // icon hiding stay as they were this pass.
                    xcb_flush(c);
                    // Judged again once the new stacking is known.
                    continue;
                }
            }
        }
        // Computed from the same layers. Only whether opaqueDesktop finds something matters here.
        const bool hidingIcons = self >= 0 && DesktopOcclusion::opaqueDesktop(surface->xFrame, layers, self).has_value();

        QList<DesktopOcclusion::Window> windows;
        for (const Client &client : std::as_const(known)) {
            DesktopOcclusion::Window window = client.window;
            // Without a known place in the stacking, only a desktop window is taken to be below.
            window.aboveWallpaper = client.layer >= 0 && self >= 0 ? client.layer > self
                                                                   : window.kind != DesktopOcclusion::Kind::desktop;
            windows.append(window);
        }
        const QList<quint32> iccState = values32(wmState.value);
        // IconicState as WM_STATE's first value means the surface is minimised.
        const bool iconic = !iccState.isEmpty() && iccState.first() == iconicState;
        const bool hidden = values32(state.value).contains(a.stateHidden);
        const bool covered = DesktopOcclusion::covered(surface->xFrame, windows);
        // Visible needs every condition: ordered front, mapped, not minimised or hidden, on the
        // current desktop, not fully obscured according to the server and not covered according to
        // the occlusion check.
        const bool visible = surface->orderedFront && viewable && !iconic && !hidden && onCurrentDesktop(desktop.value)
            && !surface->fullyObscured && !covered;
        results.append({surface, visible, hidingIcons});
    }
    // Notify last: a listener may release a surface.
    for (const Result &result : std::as_const(results)) {
        // Checked again before each of the two calls, since the first callback may already remove
        // the surface.
        if (surfaces.contains(result.surface))
            result.surface->setHidingDesktopIcons(result.hidingIcons);
        if (surfaces.contains(result.surface))
            result.surface->setVisible(result.visible);
    }
}

} // namespace orvella
