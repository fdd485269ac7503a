#pragma once

#include "platform/Display.h"

#include <QObject>
#include <QRect>

#include <memory>

namespace orvella {

// A borderless window covering one display at the desktop layer: below every
// other window and the desktop icons, on every desktop, out of task lists and
// window cycling, transparent to the mouse, never focused. Black until a
// player draws into it. Main thread only.
class WallpaperSurface : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~WallpaperSurface() override = default;

    virtual QRect frame() const = 0;
    virtual void setFrame(const QRect &frame) = 0;
    // Puts the surface on screen, or takes it off.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    // Whether any of it can be seen: on screen, on the current desktop, not
    // obscured and not covered by other windows.
    virtual bool isVisible() const = 0;
    // The native window a player draws into (an X11 window id on Linux).
    virtual quintptr nativeHandle() const = 0;
    // Whether the surface had to go above a desktop window that paints its
    // own backdrop, to be seen at all, and so hides that desktop's icons.
    virtual bool hidesDesktopIcons() const { return false; }

Q_SIGNALS:
    // isVisible() may have changed.
    void occlusionStateChanged();
    // hidesDesktopIcons() changed.
    void desktopIconsHiddenChanged();
};

// Makes the surface of one display; it starts ordered out.
class WallpaperSurfaceFactory
{
public:
    virtual ~WallpaperSurfaceFactory() = default;
    virtual std::unique_ptr<WallpaperSurface> createSurface(const Display &display) = 0;
};

} // namespace orvella
