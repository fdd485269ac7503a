/*
 * Adapts WallpaperEngine to the rotation's RotationEngine. play() records which video each screen
 * was asked for, asks the display copy cache for the file to use at the size those screens need,
 * and starts the screen's window. When the engine reports that a file used up its recovery, the
 * recorded request lets copyWouldNotPlay() drop a failing copy and fall back to the original. Both
 * engine connections use the engine as their context, so the destructor disconnects them before
 * the captured this goes away.
 */
#include "app/WallpaperEngineAdapter.h"

#include "platform/Displays.h"
#include "playback/DisplayCopyCache.h"
#include "playback/HEVCCache.h"
#include "playback/WallpaperEngine.h"
#include "sync/LockScreenSync.h"
#include "sync/PosterSync.h"

namespace orvella {

WallpaperEngineAdapter::WallpaperEngineAdapter(WallpaperEngine &wallpaperEngine, Displays &displayList,
                                               DisplayCopyCache &copyCache)
    : engine(wallpaperEngine)
    , displays(displayList)
    , copies(copyCache)
{
    exhausted = QObject::connect(&engine, &WallpaperEngine::recoveryExhausted, &engine,
                                 [this](const QString &screenKey, const QString &path) { copyWouldNotPlay(screenKey, path); });
}

WallpaperEngineAdapter::~WallpaperEngineAdapter()
{
    QObject::disconnect(exhausted);
    QObject::disconnect(gaveUp);
}

bool WallpaperEngineAdapter::play(const QString &screenKey, const QString &videoPath, bool loop,
                                  VideoRenderPattern pattern, double startOffsetPercent)
{
    WallpaperWindow *window = engine.window(screenKey);
    if (!window)
        return false;
    // Recorded before sizing so that this screen counts among those showing the video. A screen
    // without a window returns early and keeps its earlier entry.
    requested.insert(screenKey, videoPath);
    const QString file = copies.fileToPlay(videoPath, sizeShowing(videoPath));
    // A new video gets a fresh allowance of retries.
    window->consecutiveFailureCount = 0;
    window->play(file, loop, pattern, startOffsetPercent);
    return true;
}

QSize WallpaperEngineAdapter::sizeShowing(const QString &videoPath) const
{
    QSize size;
    const DisplayList list = displays.displays();
    for (const Display &display : list) {
        if (requested.value(display.key) != videoPath || !engine.window(display.key))
            continue;
        // Width and height grow independently. Example: a 1920×1080 display at ratio 2 needs
        // 3840×2160 and a 2560×1440 display at ratio 1 needs 2560×1440, so the result is
        // 3840×2160. With no matching display the size stays a default, invalid QSize.
        size = size.expandedTo((QSizeF(display.frame.size()) * display.devicePixelRatio).toSize());
    }
    return size;
}

void WallpaperEngineAdapter::setOnVideoEnded(std::function<void(const QString &)> callback)
{
    engine.onVideoEnded = std::move(callback);
}

void WallpaperEngineAdapter::setOnVideoGaveUp(std::function<void(const QString &)> callback)
{
    // Disconnecting first means only the latest callback receives videoGaveUp.
    QObject::disconnect(gaveUp);
    gaveUp = QObject::connect(&engine, &WallpaperEngine::videoGaveUp, &engine, std::move(callback));
}

// A display-size copy that will not play is no reason to give the video up:
// the copy goes, and the original plays in its place.
void WallpaperEngineAdapter::copyWouldNotPlay(const QString &screenKey, const QString &path)
{
    WallpaperWindow *window = engine.window(screenKey);
    const QString source = requested.value(screenKey);
    // Nothing happens without a window or a recorded request, when the failing file already is the
    // original, or when the cache does not discard the path.
    if (!window || source.isEmpty() || path == source || !copies.discard(path))
        return;
    window->consecutiveFailureCount = 0;
    // The original restarts from the beginning with the window's current loop and pattern.
    window->play(source, window->currentLoop(), window->currentPattern(), 0);
}

void WallpaperEngineAdapter::setOnScreensChanged(std::function<void()> callback)
{
    engine.onScreensChanged = std::move(callback);
}

SystemWallpaperSync WallpaperEngineAdapter::systemWallpaperSync(PosterSync &posters, LockScreenSync &lockScreen,
                                                                HEVCCache &hevcCache)
{
    SystemWallpaperSync sync;
    // The lambdas hold references, which is why the three objects must outlive the returned sync.
    sync.syncPoster = [&posters](const QString &videoPath) { posters.sync(videoPath); };
    sync.syncLockScreen = [&lockScreen, &hevcCache](const QString &videoPath) {
        // Only an aerial slot plays the HEVC copy. Without one the lock screen
        // shows a still, taken from the source: no transcode for nothing.
        if (!lockScreen.needsHEVCCopy()) {
            lockScreen.handleStillSource(videoPath);
            return;
        }
        // The cache answers through the callback, and an empty optional is passed on to the lock
        // screen sync unchanged.
        hevcCache.ensureHEVC(videoPath, [&lockScreen](std::optional<QString> hevcPath) {
            lockScreen.handleHEVCReady(hevcPath);
        });
    };
    return sync;
}

} // namespace orvella
