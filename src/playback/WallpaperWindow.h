#pragma once

#include "config/Enumerations.h"
#include "platform/Display.h"
#include "platform/Player.h"

#include <QDateTime>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace orvella {

class Clock;
class SystemAppearance;
class WallpaperSurface;
class WallpaperSurfaceFactory;

// What a wallpaper window needs from the platform.
struct WallpaperServices
{
    Clock &clock;
    PlayerFactory &players;
    WallpaperSurfaceFactory &surfaces;
    SystemAppearance &systemAppearance;
};

// Covers one display at the desktop layer and plays one muted video in it,
// looping or once. Pauses half a second after it stops being visible and
// replays its video after a stall, a failure or a frozen clock, at most three
// times in a row. Main thread only.
class WallpaperWindow : public QObject
{
    Q_OBJECT
public:
    static constexpr int stallCheckIntervalMs = 5000;
    static constexpr int pauseDebounceMs = 500;
    static constexpr double frozenClockSeconds = 10.0;
    static constexpr qint64 maxRecoveryAttempts = 3;
    static constexpr float darkDimOpacity = 0.35f;

    // Orders the surface front at once: black until a video plays.
    WallpaperWindow(const Display &display, const WallpaperServices &services, QObject *parent = nullptr);
    ~WallpaperWindow() override;

    // Which display this window covers; never changes.
    const QString screenID;
    // Recoveries since the last fresh start. A caller starting a new video
    // (not a replay) sets it to 0 before play().
    qint64 consecutiveFailureCount = 0;
    // A non-looping video reached its end.
    std::function<void()> onEnded;

    // Starts the video at once (playing if visible, else paused until visible).
    void play(const QString &path, bool loop, VideoRenderPattern pattern, double startOffsetPercent);
    // Moves and resizes the window to `frame` in desktop coordinates.
    void resize(const QRect &frame);
    void applyAppearanceMode(AppAppearance mode);
    // Dim from the window's effective appearance: 0.35 dark, 0 light.
    void updateDim();
    // Sets the effective appearance without touching the mode (system switch).
    void setDarkAppearance(bool dark);

    // The 5-second watchdog's work; public so tests drive it with a fake clock.
    void checkStall();
    // The debounced pause's work; does nothing once the window is visible again.
    void debouncedPause();
    bool hasPendingPause() const { return pendingPause.isActive(); }

    // While suspended (screen locked, displays asleep) the player stays
    // paused: play() loads the video paused and becoming visible starts
    // nothing. Lifting it starts the player if the window is visible.
    void setSuspended(bool suspended);
    bool isSuspended() const { return suspended; }

    bool isVisible() const;
    QRect frame() const;
    void orderOut();

    Player &queuePlayer() const { return *player; }
    WallpaperSurface &surface() const { return *surfaceWindow; }
    static VideoGravity gravityFor(VideoRenderPattern pattern);

    QString currentURL() const { return currentPath; }
    bool currentLoop() const { return loopCurrent; }
    VideoRenderPattern currentPattern() const { return patternCurrent; }
    bool isDarkAppearance() const { return darkAppearance; }
    float dimOpacity() const { return dim; }

Q_SIGNALS:
    // Recovery gave up on `path`, looping or not (once per fresh start). A
    // receiver may play another file at once; the video then has not ended.
    void recoveryExhausted(const QString &path);
    // Recovery gave up on a video that plays once: as far as the rotation is
    // concerned, that video has ended (once per fresh start).
    void gaveUp();

private:
    void occlusionStateChanged();
    void playbackStalled(PlayerItemId item);
    void playbackFailed(PlayerItemId item, const QString &error);
    void playbackEnded(PlayerItemId item);
    bool ownsItem(PlayerItemId item) const;
    void recover(const QString &reason);
    QString prefix() const;
    QString currentFileName() const;

    Clock &clock;
    SystemAppearance &systemAppearance;
    std::unique_ptr<WallpaperSurface> surfaceWindow;
    std::unique_ptr<Player> player;
    QTimer pendingPause;
    QTimer stallWatchdog;

    QString currentPath;
    bool loopCurrent = true;
    VideoRenderPattern patternCurrent = VideoRenderPattern::fill;
    // The play-once item whose end is still awaited (the end observer).
    PlayerItemId endObserver = 0;
    // Counts play() calls, so recovery can tell that a receiver started another.
    quint64 playSerial = 0;
    double lastObservedTime = 0;
    QDateTime lastTimeChangeDate;
    bool darkAppearance = false;
    float dim = 0;
    bool suspended = false;
};

} // namespace orvella
