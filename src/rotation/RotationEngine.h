#pragma once

#include "config/Enumerations.h"

#include <QString>

#include <functional>

namespace orvella {

// The wallpaper engine as the rotation sees it: play a video on the window of
// one display, and the engine's two events. The production engine stands
// behind it; tests record the calls.
class RotationEngine
{
public:
    virtual ~RotationEngine() = default;

    // Gives the window whose screenID is `screenKey` a fresh allowance of
    // retries and tells it to play. False when there is no such window.
    virtual bool play(const QString &screenKey, const QString &videoPath, bool loop, VideoRenderPattern pattern,
                      double startOffsetPercent) = 0;

    virtual void setOnVideoEnded(std::function<void(const QString &screenKey)> callback) = 0;
    // A window that plays once gave up on its video after its retries.
    virtual void setOnVideoGaveUp(std::function<void(const QString &screenKey)> callback) = 0;
    virtual void setOnScreensChanged(std::function<void()> callback) = 0;
};

// Where the video on the main display goes besides the wallpaper: the desktop
// picture and, when enabled, the lock screen.
struct SystemWallpaperSync
{
    std::function<void(const QString &videoPath)> syncPoster;
    // Supplies the lock screen's copy of the video and installs it.
    std::function<void(const QString &videoPath)> syncLockScreen;
};

} // namespace orvella
