#include "platform/linux/XcbWallpaperSurface.h"

#include "platform/Trace.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QSocketNotifier>

#include "platform/ScreenKey.h"

#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvella {

struct XcbAtoms
{
    xcb_atom_t windowType = 0, typeDesktop = 0, typeNormal = 0, typeDialog = 0;
    xcb_atom_t state = 0, stateBelow = 0, stateSticky = 0, stateSkipTaskbar = 0, stateSkipPager = 0, stateHidden = 0;
    xcb_atom_t wmDesktop = 0, currentDesktop = 0, clientList = 0, clientListStacking = 0, frameExtents = 0;
    xcb_atom_t wmState = 0, netWmName = 0, utf8String = 0, wmPid = 0;
};

namespace {

constexpr quint32 allDesktops = 0xFFFFFFFFu;
constexpr quint32 iconicState = 3;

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

xcb_atom_t intern(xcb_connection_t *c, xcb_intern_atom_cookie_t cookie)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a property reply (atoms, windows, cardinals).
QList<quint32> values32(xcb_get_property_reply_t *reply)
{
    QList<quint32> list;
    if (!reply || reply->format != 32)
        return list;
    const int count = xcb_get_property_value_length(reply) / 4;
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
    for (int i = 0; i < count; ++i)
        list.append(data[i]);
    return list;
}

xcb_get_property_cookie_t getProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                      quint32 length = 64)
{
    return xcb_get_property(c, 0, window, property, type, 0, length);
}

// Qt gives display frames in device-independent pixels; X11 wants real ones.
// Without a RandR monitor to ask, Qt keeps a screen's origin and scales its size.
QRect scaledFrameFor(const QRect &logical)
{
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

} // namespace

XcbDesktop::XcbDesktop()
    : atomTable(std::make_unique<XcbAtoms>())
{
    int screenNumber = 0;
    connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        trace(QStringLiteral("[WallpaperSurface] no X11 connection; wallpapers stay invisible"));
        xcb_disconnect(connection);
        connection = nullptr;
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    root = it.data->root;
    visual = it.data->root_visual;
    black = it.data->black_pixel;

    const char *names[] = {"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE", "_NET_WM_STATE_BELOW",
                           "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                           "_NET_WM_STATE_HIDDEN", "_NET_WM_DESKTOP", "_NET_CURRENT_DESKTOP", "_NET_CLIENT_LIST",
                           "_NET_CLIENT_LIST_STACKING", "_NET_FRAME_EXTENTS", "WM_STATE", "_NET_WM_NAME",
                           "UTF8_STRING", "_NET_WM_PID"};
    xcb_atom_t *targets[] = {&atomTable->windowType, &atomTable->typeDesktop, &atomTable->typeNormal,
                             &atomTable->typeDialog, &atomTable->state, &atomTable->stateBelow,
                             &atomTable->stateSticky, &atomTable->stateSkipTaskbar, &atomTable->stateSkipPager,
                             &atomTable->stateHidden, &atomTable->wmDesktop, &atomTable->currentDesktop,
                             &atomTable->clientList, &atomTable->clientListStacking, &atomTable->frameExtents,
                             &atomTable->wmState, &atomTable->netWmName, &atomTable->utf8String, &atomTable->wmPid};
    static_assert(std::size(names) == std::size(targets));
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const char *name : names)
        cookies.push_back(xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name));
    for (size_t i = 0; i < cookies.size(); ++i)
        *targets[i] = intern(connection, cookies[i]);

    // Stacking, desktop switches and window moves anywhere can change what
    // covers a wallpaper.
    const quint32 rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &rootEvents);
    xcb_flush(connection);

    notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { processEvents(true); });
    // Replies can carry events in with them; handle those before sleeping.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { processEvents(false); });

    evaluation.setSingleShot(true);
    evaluation.setInterval(30);
    connect(&evaluation, &QTimer::timeout, this, &XcbDesktop::evaluate);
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
                    if (screenKeyForConnector(connector) == key)
                        return QRect(it.data->x, it.data->y, it.data->width, it.data->height);
                }
            }
        }
    }
    return scaledFrameFor(frame);
}

void XcbDesktop::add(XcbWallpaperSurface *surface)
{
    surfaces.append(surface);
    scheduleEvaluation();
}

void XcbDesktop::remove(XcbWallpaperSurface *surface)
{
    surfaces.removeAll(surface);
}

XcbWallpaperSurface *XcbDesktop::surfaceFor(quint32 window) const
{
    for (XcbWallpaperSurface *surface : surfaces) {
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
    if (!evaluation.isActive())
        evaluation.start();
}

void XcbDesktop::processEvents(bool readSocket)
{
    if (!connection)
        return;
    while (xcb_generic_event_t *event
           = readSocket ? xcb_poll_for_event(connection) : xcb_poll_for_queued_event(connection)) {
        handleEvent(event);
        std::free(event);
    }
    if (xcb_connection_has_error(connection) && notifier->isEnabled()) {
        trace(QStringLiteral("[WallpaperSurface] X11 connection lost"));
        notifier->setEnabled(false);
    }
}

void XcbDesktop::handleEvent(const void *raw)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(raw);
    switch (event->response_type & ~0x80) {
    case 0:
        break; // an error about a window that has gone meanwhile
    case XCB_VISIBILITY_NOTIFY: {
        const auto *visibility = static_cast<const xcb_visibility_notify_event_t *>(raw);
        if (XcbWallpaperSurface *surface = surfaceFor(visibility->window)) {
            surface->fullyObscured = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
            scheduleEvaluation();
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = static_cast<const xcb_property_notify_event_t *>(raw);
        const XcbAtoms &a = *atomTable;
        const xcb_atom_t atom = property->atom;
        if (atom == a.clientListStacking || atom == a.clientList || atom == a.currentDesktop || atom == a.state
            || atom == a.wmDesktop || atom == a.wmState || atom == a.frameExtents || atom == a.windowType)
            scheduleEvaluation();
        break;
    }
    case XCB_CREATE_NOTIFY: {
        // The player draws into a window of its own inside ours; it must let
        // clicks through as well.
        const auto *created = static_cast<const xcb_create_notify_event_t *>(raw);
        if (surfaceFor(created->parent)) {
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
        scheduleEvaluation();
        break;
    default:
        break;
    }
}

void XcbDesktop::watchClients(const QList<quint32> &clients)
{
    const quint32 clientEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    QSet<quint32> now;
    for (const quint32 client : clients) {
        now.insert(client);
        if (!watchedClients.contains(client))
            xcb_change_window_attributes(connection, client, XCB_CW_EVENT_MASK, &clientEvents);
    }
    watchedClients = now;
}

// Visible means: ordered front, mapped and viewable, not iconified or hidden,
// on the current desktop, not fully obscured, and not covered by the union
// of the normal windows on the current desktop. All requests go out before
// any reply is read, so one evaluation costs one round trip.
void XcbDesktop::evaluate()
{
    if (!connection || surfaces.isEmpty())
        return;
    const XcbAtoms &a = *atomTable;
    xcb_connection_t *c = connection;

    auto currentCookie = getProperty(c, root, a.currentDesktop, XCB_ATOM_CARDINAL, 1);
    auto stackingCookie = getProperty(c, root, a.clientListStacking, XCB_ATOM_WINDOW, 4096);
    auto listCookie = getProperty(c, root, a.clientList, XCB_ATOM_WINDOW, 4096);
    Reply<xcb_get_property_reply_t> currentReply(xcb_get_property_reply(c, currentCookie, nullptr));
    Reply<xcb_get_property_reply_t> stackingReply(xcb_get_property_reply(c, stackingCookie, nullptr));
    Reply<xcb_get_property_reply_t> listReply(xcb_get_property_reply(c, listCookie, nullptr));
    const QList<quint32> currentValues = values32(currentReply.value);
    const quint32 currentDesktop = currentValues.isEmpty() ? 0 : currentValues.first();
    QList<quint32> clients = values32(stackingReply.value);
    if (clients.isEmpty())
        clients = values32(listReply.value);
    for (const XcbWallpaperSurface *surface : std::as_const(surfaces))
        clients.removeAll(surface->window);
    watchClients(clients);

    struct ClientCookies
    {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
        xcb_get_property_cookie_t type, desktop, state, extents;
    };
    std::vector<ClientCookies> clientCookies;
    for (const quint32 client : std::as_const(clients)) {
        clientCookies.push_back({xcb_get_window_attributes(c, client), xcb_get_geometry(c, client),
                                 xcb_translate_coordinates(c, client, root, 0, 0),
                                 getProperty(c, client, a.windowType, XCB_ATOM_ATOM),
                                 getProperty(c, client, a.wmDesktop, XCB_ATOM_CARDINAL, 1),
                                 getProperty(c, client, a.state, XCB_ATOM_ATOM),
                                 getProperty(c, client, a.frameExtents, XCB_ATOM_CARDINAL, 4)});
    }
    struct SurfaceCookies
    {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t wmState, state, desktop;
    };
    std::vector<SurfaceCookies> surfaceCookies;
    for (const XcbWallpaperSurface *surface : std::as_const(surfaces)) {
        surfaceCookies.push_back({xcb_get_window_attributes(c, surface->window),
                                  getProperty(c, surface->window, a.wmState, a.wmState, 2),
                                  getProperty(c, surface->window, a.state, XCB_ATOM_ATOM),
                                  getProperty(c, surface->window, a.wmDesktop, XCB_ATOM_CARDINAL, 1)});
    }

    const auto onCurrentDesktop = [currentDesktop](xcb_get_property_reply_t *reply) {
        const QList<quint32> desktop = values32(reply);
        return desktop.isEmpty() || desktop.first() == allDesktops || desktop.first() == currentDesktop;
    };

    QRegion covering;
    for (const ClientCookies &cookies : clientCookies) {
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, cookies.attributes, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, cookies.geometry, nullptr));
        Reply<xcb_translate_coordinates_reply_t> position(xcb_translate_coordinates_reply(c, cookies.position, nullptr));
        Reply<xcb_get_property_reply_t> type(xcb_get_property_reply(c, cookies.type, nullptr));
        Reply<xcb_get_property_reply_t> desktop(xcb_get_property_reply(c, cookies.desktop, nullptr));
        Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(c, cookies.state, nullptr));
        Reply<xcb_get_property_reply_t> extents(xcb_get_property_reply(c, cookies.extents, nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry || !position)
            continue;
        const QList<quint32> types = values32(type.value);
        if (!types.isEmpty() && !types.contains(a.typeNormal) && !types.contains(a.typeDialog))
            continue; // docks, panels, other desktops and pop-ups do not hide a wallpaper
        if (!onCurrentDesktop(desktop.value) || values32(state.value).contains(a.stateHidden))
            continue;
        const QList<quint32> frame = values32(extents.value); // left, right, top, bottom
        const int left = frame.size() == 4 ? int(frame[0]) : 0;
        const int right = frame.size() == 4 ? int(frame[1]) : 0;
        const int top = frame.size() == 4 ? int(frame[2]) : 0;
        const int bottom = frame.size() == 4 ? int(frame[3]) : 0;
        covering += QRect(position->dst_x - left, position->dst_y - top, geometry->width + left + right,
                          geometry->height + top + bottom);
    }

    // Reading the replies may have queued events; they are handled before sleeping.
    QList<QPair<XcbWallpaperSurface *, bool>> results;
    for (size_t i = 0; i < surfaceCookies.size(); ++i) {
        XcbWallpaperSurface *surface = surfaces.at(qsizetype(i));
        const SurfaceCookies &cookies = surfaceCookies[i];
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, cookies.attributes, nullptr));
        Reply<xcb_get_property_reply_t> wmState(xcb_get_property_reply(c, cookies.wmState, nullptr));
        Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(c, cookies.state, nullptr));
        Reply<xcb_get_property_reply_t> desktop(xcb_get_property_reply(c, cookies.desktop, nullptr));
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        const QList<quint32> iccState = values32(wmState.value);
        const bool iconic = !iccState.isEmpty() && iccState.first() == iconicState;
        const bool hidden = values32(state.value).contains(a.stateHidden);
        const bool covered = QRegion(surface->xFrame).subtracted(covering).isEmpty();
        const bool visible = surface->orderedFront && viewable && !iconic && !hidden && onCurrentDesktop(desktop.value)
            && !surface->fullyObscured && !covered;
        results.append({surface, visible});
    }
    // Notify last: a listener may release a surface.
    for (const auto &[surface, visible] : results) {
        if (surfaces.contains(surface))
            surface->setVisible(visible);
    }
}

XcbWallpaperSurface::XcbWallpaperSurface(std::shared_ptr<XcbDesktop> shared, const Display &display)
    : desktop(std::move(shared))
    , key(display.key)
    , logicalFrame(display.frame)
    , xFrame(desktop->nativeFrame(display.key, display.frame))
{
    if (!desktop->isValid())
        return;
    xcb_connection_t *c = desktop->xcb();
    const XcbAtoms &a = desktop->atoms();
    window = xcb_generate_id(c);
    // Black until a player draws; the events that tell whether it can be seen.
    const quint32 values[] = {desktop->blackPixel(),
                              XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY
                                  | XCB_EVENT_MASK_VISIBILITY_CHANGE | XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, desktop->rootWindow(), qint16(xFrame.x()), qint16(xFrame.y()),
                      quint16(std::max(1, xFrame.width())), quint16(std::max(1, xFrame.height())), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, desktop->rootVisual(), XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);

    const QByteArray title = QByteArrayLiteral("Orvella wallpaper ") + display.key.toUtf8();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, quint32(title.size()),
                        title.constData());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.netWmName, a.utf8String, 8, quint32(title.size()),
                        title.constData());
    static const char wmClass[] = "orvella\0Orvella";
    xcb_icccm_set_wm_class(c, window, sizeof(wmClass), wmClass);
    const quint32 pid = quint32(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.wmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);

    // The desktop layer: below everything, on every desktop, in no task
    // list or pager, and never given the keyboard.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.windowType, XCB_ATOM_ATOM, 32, 1, &a.typeDesktop);
    const xcb_atom_t states[] = {a.stateBelow, a.stateSticky, a.stateSkipTaskbar, a.stateSkipPager};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.state, XCB_ATOM_ATOM, 32, 4, states);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.wmDesktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_icccm_wm_hints_t hints;
    std::memset(&hints, 0, sizeof hints);
    xcb_icccm_wm_hints_set_input(&hints, 0);
    xcb_icccm_set_wm_hints(c, window, &hints);

    // Clicks pass through to the desktop below: an empty input shape.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 0, nullptr);

    setFrame(display.frame);
    desktop->add(this);
}

XcbWallpaperSurface::~XcbWallpaperSurface()
{
    desktop->remove(this);
    if (window && desktop->isValid()) {
        xcb_destroy_window(desktop->xcb(), window);
        desktop->flush();
    }
}

void XcbWallpaperSurface::setFrame(const QRect &frame)
{
    logicalFrame = frame;
    xFrame = desktop->nativeFrame(key, frame);
    if (!window)
        return;
    xcb_connection_t *c = desktop->xcb();
    xcb_size_hints_t size;
    std::memset(&size, 0, sizeof size);
    xcb_icccm_size_hints_set_position(&size, 1, xFrame.x(), xFrame.y());
    xcb_icccm_size_hints_set_size(&size, 1, xFrame.width(), xFrame.height());
    xcb_icccm_set_wm_normal_hints(c, window, &size);
    const quint32 values[] = {quint32(xFrame.x()), quint32(xFrame.y()), quint32(std::max(1, xFrame.width())),
                              quint32(std::max(1, xFrame.height()))};
    xcb_configure_window(c, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                             | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    desktop->flush();
    desktop->scheduleEvaluation();
}

void XcbWallpaperSurface::orderFront()
{
    orderedFront = true;
    if (!window)
        return;
    xcb_map_window(desktop->xcb(), window);
    desktop->flush();
    desktop->scheduleEvaluation();
}

void XcbWallpaperSurface::orderOut()
{
    orderedFront = false;
    if (window) {
        xcb_unmap_window(desktop->xcb(), window);
        desktop->flush();
    }
    setVisible(false);
}

void XcbWallpaperSurface::setVisible(bool value)
{
    if (visible == value)
        return;
    visible = value;
    Q_EMIT occlusionStateChanged();
}

std::unique_ptr<WallpaperSurface> XcbWallpaperSurfaceFactory::createSurface(const Display &display)
{
    if (!desktop)
        desktop = std::make_shared<XcbDesktop>();
    return std::make_unique<XcbWallpaperSurface>(desktop, display);
}

} // namespace orvella
