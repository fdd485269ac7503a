/*
 * Plays one looping or one-shot video on a single display's wallpaper surface and keeps it
 * playing. play loads an item and records it. Occlusion events play at once when the surface
 * becomes visible and pause after a debounce when it hides; suspension overrides both. A watchdog
 * that notices a frozen clock, together with the player's stall and failure events, funnels into
 * recover. recover replays the file until the attempt limit, then emits recoveryExhausted and, for
 * one-shot videos, gaveUp. Events are matched to the current item, so those from replaced items
 * are ignored.
 */
#include "playback/WallpaperWindow.h"

#include "platform/Clock.h"
#include "platform/SystemAppearance.h"
#include "platform/Trace.h"
#include "platform/WallpaperSurface.h"

#include <QFileInfo>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace orvella {

WallpaperWindow::WallpaperWindow(const Display &display, const WallpaperServices &services, QObject *parent)
    : QObject(parent)
    , screenID(display.key)
    , clock(services.clock)
    , systemAppearance(services.systemAppearance)
    , surfaceWindow(services.surfaces.createSurface(display))
    , lastTimeChangeDate(services.clock.now())
{
    surfaceWindow->setFrame(display.frame);
    player = services.players.createPlayer(*surfaceWindow);
    player->setMuted(true);
    player->setGravity(VideoGravity::resizeAspectFill);

    // Without an explicit appearance the window follows the system's.
    darkAppearance = systemAppearance.isDark();
    updateDim();

    surfaceWindow->orderFront();

    connect(surfaceWindow.get(), &WallpaperSurface::occlusionStateChanged, this,
            &WallpaperWindow::occlusionStateChanged);
    connect(player.get(), &Player::itemStalled, this, &WallpaperWindow::playbackStalled);
    connect(player.get(), &Player::itemFailed, this, &WallpaperWindow::playbackFailed);
    connect(player.get(), &Player::itemEnded, this, &WallpaperWindow::playbackEnded);

    pendingPause.setSingleShot(true);
    pendingPause.setInterval(pauseDebounceMs);
    connect(&pendingPause, &QTimer::timeout, this, &WallpaperWindow::debouncedPause);

    stallWatchdog.setInterval(stallCheckIntervalMs);
    connect(&stallWatchdog, &QTimer::timeout, this, &WallpaperWindow::checkStall);
    // The watchdog runs for the window's whole life; on each tick, checkStall decides whether
    // anything needs checking.
    stallWatchdog.start();
}

// The player goes first: it draws into the surface.
WallpaperWindow::~WallpaperWindow()
{
    player.reset();
    surfaceWindow.reset();
}

VideoGravity WallpaperWindow::gravityFor(VideoRenderPattern pattern)
{
    switch (pattern) {
    case VideoRenderPattern::fill:
        return VideoGravity::resizeAspectFill;
    case VideoRenderPattern::fit:
        return VideoGravity::resizeAspect;
    case VideoRenderPattern::stretch:
        return VideoGravity::resize;
    }
    return VideoGravity::resizeAspectFill;
}

void WallpaperWindow::play(const QString &path, bool loop, VideoRenderPattern pattern, double startOffsetPercent)
{
    // Each play bumps the serial, which lets recover tell whether a recoveryExhausted receiver
    // started another file.
    ++playSerial;
    currentPath = path;
    loopCurrent = loop;
    patternCurrent = pattern;
    // This resets the stall baseline so the watchdog measures from this load, not from the
    // previous video.
    lastObservedTime = 0;
    lastTimeChangeDate = clock.now();
    endObserver = 0;

    player->setGravity(gravityFor(pattern));
    player->setMuted(true);
    const PlayerItemId item = player->load(path, loop);
    // Only one-shot items are watched for their end; a looping item never raises onEnded.
    if (!loop)
        endObserver = item;

    if (isVisible() && !suspended)
        player->play();
    else
        player->pause();

    // The percent is clamped to 0–95 and the target is rounded to 1/600 s: 30 s at 50% seeks to
    // 15.0 s, and 120% of 30 s seeks to 28.5 s.
    if (startOffsetPercent > 0) {
        const double percent = std::clamp(startOffsetPercent, 0.0, 95.0);
        // Not cancelled by a later play: the seek then targets an item that is
        // no longer loaded, which the player ignores.
        player->loadDuration(item, [self = QPointer<WallpaperWindow>(this), item, percent](std::optional<double> duration) {
            if (!self || !duration || !std::isfinite(*duration) || *duration <= 0)
                return;
            const double target = std::round(*duration * percent / 100.0 * 600.0) / 600.0;
            self->player->seek(item, target);
        });
    }
}

void WallpaperWindow::resize(const QRect &frame)
{
    surfaceWindow->setFrame(frame);
}

QRect WallpaperWindow::frame() const
{
    return surfaceWindow->frame();
}

void WallpaperWindow::orderOut()
{
    // This cancels a queued pause so no timer fires for a window being taken off screen.
    pendingPause.stop();
    surfaceWindow->orderOut();
}

bool WallpaperWindow::isVisible() const
{
    return surfaceWindow->isVisible();
}

void WallpaperWindow::applyAppearanceMode(AppAppearance mode)
{
    switch (mode) {
    case AppAppearance::light:
        setDarkAppearance(false);
        return;
    case AppAppearance::dark:
        setDarkAppearance(true);
        return;
    case AppAppearance::system:
        break;
    }
    // System mode reads the current system state once; later changes arrive through
    // setDarkAppearance from the engine.
    setDarkAppearance(systemAppearance.isDark());
}

void WallpaperWindow::setDarkAppearance(bool dark)
{
    darkAppearance = dark;
    updateDim();
}

void WallpaperWindow::updateDim()
{
    dim = darkAppearance ? darkDimOpacity : 0.0f;
    player->setDimOpacity(dim);
}

void WallpaperWindow::setSuspended(bool value)
{
    // Repeats are ignored, so suspending twice pauses once, and lifting never plays a window that
    // was not suspended.
    if (suspended == value)
        return;
    suspended = value;
    if (suspended) {
        pendingPause.stop();
        player->pause();
    } else if (isVisible()) {
        player->play();
    }
}

void WallpaperWindow::occlusionStateChanged()
{
    pendingPause.stop();
    if (isVisible()) {
        if (suspended) {
            trace(prefix() + QStringLiteral("occlusion -> visible, suspended: stays paused"));
            return;
        }
        trace(prefix() + QStringLiteral("occlusion -> visible, play"));
        player->play();
        return;
    }
    trace(prefix() + QStringLiteral("occlusion -> not visible, scheduling debounced pause"));
    // The pause waits for pauseDebounceMs, so brief occlusions do not stop and restart the video.
    pendingPause.start();
}

void WallpaperWindow::debouncedPause()
{
    pendingPause.stop();
    if (isVisible())
        return;
    trace(prefix() + QStringLiteral("debounced pause firing"));
    player->pause();
}

void WallpaperWindow::checkStall()
{
    const QDateTime now = clock.now();
    // This checks only while a file is loaded, the surface is visible and the player reports a
    // positive rate.
    if (!currentPath.isEmpty() && isVisible() && player->rate() > 0) {
        const double time = player->currentTime();
        if (time != lastObservedTime) {
            lastObservedTime = time;
            lastTimeChangeDate = now;
            return;
        }
        // For example, if currentTime reads 12.0 on every tick, frozenFor grows with each interval
        // until it reaches frozenClockSeconds; recover then replays, and play resets the baseline.
        const double frozenFor = double(lastTimeChangeDate.msecsTo(now)) / 1000.0;
        if (frozenFor >= frozenClockSeconds) {
            trace(prefix() + QStringLiteral("currentTime frozen at ")
                  + QString::number(time, 'g', QLocale::FloatingPointShortest) + QStringLiteral("s for ")
                  + currentFileName());
            recover(QStringLiteral("silent stall (currentTime not advancing)"));
        }
        return;
    }
    // While paused, hidden or empty, the baseline keeps moving, so paused time never counts as
    // frozen.
    lastObservedTime = player->currentTime();
    lastTimeChangeDate = now;
}

bool WallpaperWindow::ownsItem(PlayerItemId item) const
{
    // Item 0 never matches, and events from an item replaced by a later load are ignored.
    return item != 0 && item == player->currentItem();
}

void WallpaperWindow::playbackStalled(PlayerItemId item)
{
    if (ownsItem(item))
        recover(QStringLiteral("AVPlayerItemPlaybackStalled"));
}

void WallpaperWindow::playbackFailed(PlayerItemId item, const QString &error)
{
    if (!ownsItem(item))
        return;
    const QString description = error.isEmpty() ? QStringLiteral("unknown error") : error;
    recover(QStringLiteral("playback failed (") + description + QLatin1Char(')'));
}

void WallpaperWindow::playbackEnded(PlayerItemId item)
{
    // endObserver is cleared after the first match, so onEnded fires at most once per play.
    if (item == 0 || item != endObserver)
        return;
    endObserver = 0;
    if (onEnded)
        onEnded();
}

void WallpaperWindow::recover(const QString &reason)
{
    if (currentPath.isEmpty())
        return;
    ++consecutiveFailureCount;
    trace(prefix() + QStringLiteral("recovering from ") + reason + QStringLiteral(" for ") + currentFileName()
          + QStringLiteral(" (attempt ") + QString::number(consecutiveFailureCount) + QLatin1Char('/')
          + QString::number(maxRecoveryAttempts) + QLatin1Char(')'));
    if (consecutiveFailureCount > maxRecoveryAttempts) {
        trace(prefix() + QStringLiteral("giving up recovery for ") + currentFileName() + QStringLiteral(" after ")
              + QString::number(maxRecoveryAttempts) + QStringLiteral(" attempts"));
        // Only the first count past the limit reports anything. A frozen item keeps the watchdog
        // calling recover on every tick, and those later counts only log.
        if (consecutiveFailureCount != maxRecoveryAttempts + 1)
            return;
        const quint64 serial = playSerial;
        Q_EMIT recoveryExhausted(currentPath);
        // A receiver that calls play at once bumps the serial, and this window then reports
        // nothing more.
        if (serial != playSerial)
            return; // another file plays in its place
        // Nothing would ever start the next video of a group that moves on
        // at each video's end: giving up counts as this video's end.
        if (!loopCurrent) {
            // Clearing endObserver keeps a late end event of this item from firing onEnded on top
            // of gaveUp.
            endObserver = 0;
            trace(prefix() + QStringLiteral("treating ") + currentFileName() + QStringLiteral(" as ended"));
            Q_EMIT gaveUp();
        }
        return;
    }
    // This replays from the start with the same loop and pattern; the start offset is not
    // reapplied.
    play(currentPath, loopCurrent, patternCurrent, 0);
}

QString WallpaperWindow::prefix() const
{
    return QStringLiteral("[WallpaperWindow ") + screenID + QStringLiteral("] ");
}

QString WallpaperWindow::currentFileName() const
{
    return QFileInfo(currentPath).fileName();
}

} // namespace orvella
