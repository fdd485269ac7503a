#include "platform/linux/XcbWallpaperSurface.h"

#include "platform/linux/XcbDesktop.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace orvella {

namespace {
constexpr quint32 allDesktops = 0xFFFFFFFFu;
} // namespace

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
    // Black until a player draws; where it can be, not managed by the
    // window manager, so never framed; the events that tell whether it can be seen.
    const quint32 values[] = {desktop->blackPixel(), desktop->stacksItself() ? 1u : 0u,
                              XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY
                                  | XCB_EVENT_MASK_VISIBILITY_CHANGE | XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, desktop->rootWindow(), qint16(xFrame.x()), qint16(xFrame.y()),
                      quint16(std::max(1, xFrame.width())), quint16(std::max(1, xFrame.height())), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, desktop->rootVisual(),
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);

    const QByteArray title = QByteArrayLiteral("Orvella wallpaper ") + display.key.toUtf8();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, quint32(title.size()),
                        title.constData());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.netWmName, a.utf8String, 8, quint32(title.size()),
                        title.constData());
    static const char wmClass[] = "orvella\0Orvella";
    xcb_icccm_set_wm_class(c, window, sizeof(wmClass), wmClass);
    const quint32 pid = quint32(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.wmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);

    // What it is, for pagers, compositors and tools that look: the desktop
    // layer, on every desktop, in no task list or pager, never given the keyboard.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.windowType, XCB_ATOM_ATOM, 32, 1, &a.typeDesktop);
    const xcb_atom_t states[] = {a.stateBelow, a.stateSticky, a.stateSkipTaskbar, a.stateSkipPager};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.state, XCB_ATOM_ATOM, 32, 4, states);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.wmDesktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    // A compositor takes an unmanaged window that fills the screen for a
    // full-screen game and stops compositing the others (xfwm4 does): the
    // panels and menus above the wallpaper would vanish. 2 asks it never to.
    const quint32 neverBypass = 2;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.bypassCompositor, XCB_ATOM_CARDINAL, 32, 1, &neverBypass);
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
    // Bottom first, so it never shows above anything; the evaluation then
    // lifts it above an opaque desktop window if there is one.
    if (desktop->stacksItself()) {
        const quint32 below = XCB_STACK_MODE_BELOW;
        xcb_configure_window(desktop->xcb(), window, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    }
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

void XcbWallpaperSurface::setHidingDesktopIcons(bool value)
{
    if (hidingIcons == value)
        return;
    hidingIcons = value;
    Q_EMIT desktopIconsHiddenChanged();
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
