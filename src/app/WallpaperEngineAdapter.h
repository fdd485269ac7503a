#pragma once

#include "rotation/RotationEngine.h"

#include <QObject>

namespace orvella {

class HEVCCache;
class LockScreenSync;
class PosterSync;
class WallpaperEngine;

// The production engine behind the rotation's view of it: windows are found
// by screenID, get their failure count reset and play.
class WallpaperEngineAdapter final : public RotationEngine
{
public:
    explicit WallpaperEngineAdapter(WallpaperEngine &engine);

    bool play(const QString &screenKey, const QString &videoPath, bool loop, VideoRenderPattern pattern,
              double startOffsetPercent) override;
    void setOnVideoEnded(std::function<void(const QString &screenKey)> callback) override;
    void setOnVideoGaveUp(std::function<void(const QString &screenKey)> callback) override;
    void setOnScreensChanged(std::function<void()> callback) override;

    // The desktop picture through PosterSync, the lock screen through the
    // HEVC cache and the lock screen sync's install step. All three must
    // outlive the rotation that calls it.
    static SystemWallpaperSync systemWallpaperSync(PosterSync &posters, LockScreenSync &lockScreen,
                                                   HEVCCache &hevcCache);

private:
    WallpaperEngine &engine;
    QMetaObject::Connection gaveUp;
};

} // namespace orvella
