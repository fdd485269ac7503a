#pragma once

#include "platform/WallpaperSurface.h"

#include <QList>

namespace orvella {

// A surface whose visibility the test sets; it starts visible once ordered front.
class FakeWallpaperSurface final : public WallpaperSurface
{
    Q_OBJECT
public:
    explicit FakeWallpaperSurface(const Display &display)
        : display(display)
        , rect(display.frame)
    {
    }

    QRect frame() const override { return rect; }
    void setFrame(const QRect &frame) override
    {
        rect = frame;
        ++setFrameCount;
    }
    void orderFront() override
    {
        onScreen = true;
        setCovered(covered);
    }
    void orderOut() override
    {
        onScreen = false;
        setCovered(covered);
    }
    bool isVisible() const override { return onScreen && !covered; }
    quintptr nativeHandle() const override { return 0; }
    bool hidesDesktopIcons() const override { return hidingIcons; }

    // As the platform reports going above a desktop's opaque backdrop.
    void setHidesDesktopIcons(bool value)
    {
        hidingIcons = value;
        Q_EMIT desktopIconsHiddenChanged();
    }

    // Covers or uncovers the surface, notifying like the platform when that
    // changes whether it can be seen.
    void setCovered(bool value)
    {
        const bool before = visibleReported;
        covered = value;
        visibleReported = isVisible();
        if (before != visibleReported)
            Q_EMIT occlusionStateChanged();
    }

    const Display display;
    bool onScreen = false;
    bool covered = false;
    int setFrameCount = 0;

private:
    QRect rect;
    bool visibleReported = false;
    bool hidingIcons = false;
};

class FakeWallpaperSurfaceFactory final : public WallpaperSurfaceFactory
{
public:
    std::unique_ptr<WallpaperSurface> createSurface(const Display &display) override
    {
        auto surface = std::make_unique<FakeWallpaperSurface>(display);
        created.append(surface.get());
        return surface;
    }
    // Every surface made so far, in order (pointers go stale when released).
    QList<FakeWallpaperSurface *> created;
};

} // namespace orvella
