#pragma once

#include "rotation/RotationEngine.h"

#include <QHash>
#include <QObject>
#include <QSize>

namespace orvella {

class DisplayCopyCache;
class Displays;
class HEVCCache;
class LockScreenSync;
class PosterSync;
class WallpaperEngine;

// The production engine behind the rotation's view of it: windows are found
// by screenID, get their failure count reset and play. A video much larger
// than the displays that show it plays from its display-size copy once one
// exists; asking for the copy is part of playing. A copy that will not play
// gives way to the original.
class WallpaperEngineAdapter final : public RotationEngine
{
public:
    WallpaperEngineAdapter(WallpaperEngine &engine, Displays &displays, DisplayCopyCache &copies);
    ~WallpaperEngineAdapter() override;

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
    // The device-pixel size that covers every display now asked to show `videoPath`.
    QSize sizeShowing(const QString &videoPath) const;
    void copyWouldNotPlay(const QString &screenKey, const QString &path);

    WallpaperEngine &engine;
    Displays &displays;
    DisplayCopyCache &copies;
    // The video each display was last asked to show, by screen key.
    QHash<QString, QString> requested;
    QMetaObject::Connection gaveUp;
    QMetaObject::Connection exhausted;
};

} // namespace orvella
