#pragma once

#include "platform/WallpaperSurface.h"

#include <QElapsedTimer>

#include <memory>

namespace orvella {

class XcbDesktop;

// A wallpaper surface as an X11 window of desktop type. Where it can be, it
// is not handed to the window manager (override-redirect): a frame around it
// would take the clicks meant for the desktop. It keeps its own place in the
// stacking instead (see XcbDesktop::evaluate).
class XcbWallpaperSurface final : public WallpaperSurface
{
    Q_OBJECT
public:
    XcbWallpaperSurface(std::shared_ptr<XcbDesktop> desktop, const Display &display);
    ~XcbWallpaperSurface() override;

    QRect frame() const override { return logicalFrame; }
    void setFrame(const QRect &frame) override;
    void orderFront() override;
    void orderOut() override;
    bool isVisible() const override { return visible; }
    quintptr nativeHandle() const override { return window; }
    bool hidesDesktopIcons() const override { return hidingIcons; }

    // The frame in X11 pixels.
    QRect nativeFrame() const { return xFrame; }

private:
    friend class XcbDesktop;
    void setVisible(bool value);
    void setHidingDesktopIcons(bool value);

    std::shared_ptr<XcbDesktop> desktop;
    quint32 window = 0;
    const QString key;
    QRect logicalFrame;
    QRect xFrame;
    bool orderedFront = false;
    bool fullyObscured = false;
    bool visible = false;
    bool hidingIcons = false;
    QElapsedTimer restackClock;
    int restacks = 0;
};

class XcbWallpaperSurfaceFactory final : public WallpaperSurfaceFactory
{
public:
    std::unique_ptr<WallpaperSurface> createSurface(const Display &display) override;

private:
    std::shared_ptr<XcbDesktop> desktop;
};

} // namespace orvella
