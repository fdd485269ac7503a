/*
 * Chooses, for each group of displays, which video index plays, and hands that choice to the
 * engine. The index advances on the timer, after a video ends, or after a video gave up. start
 * installs the engine's callbacks, so ends, give-ups and display changes reach the controller only
 * after it runs. tick reads the configuration and displays afresh and builds one plan per group.
 * It compares each plan with loadedByGroup and plays only the groups whose index, list or looping
 * changed, or every group when forced. advanceAfterEnd moves groups that rotate on video end and
 * skips the videos recorded in gaveUpByGroup; both paths store the new position through
 * commitPosition and mirror the main display's video through syncSystemWallpaper.
 */
#include "rotation/RotationController.h"

#include "config/ConfigStore.h"
#include "platform/Clock.h"
#include "platform/Displays.h"
#include "platform/Trace.h"

#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>

#include <limits>

namespace orvella {
namespace {

QString fileName(const QString &path)
{
    // Traces show only the last path component, not the whole path.
    return QFileInfo(path).fileName();
}

// Seconds since `when`; a position that never advanced is infinitely old.
double secondsSince(const QDateTime &when, const QDateTime &now)
{
    // msecsTo gives milliseconds, so 90500 becomes 90.5 seconds; the infinite age of an invalid
    // date passes any interval, so a group that never advanced moves on at its first tick.
    if (!when.isValid())
        return std::numeric_limits<double>::infinity();
    return double(when.msecsTo(now)) / 1000.0;
}

// One group's decision within a tick: the wrapped index, the folder's videos, the settings of the
// group's first display, and whether to loop.
struct Plan
{
    qint64 index = 0;
    QStringList playlist;
    ScreenConfig settings;
    bool loop = true;
};

} // namespace

RotationController::RotationController(RotationEngine &rotationEngine, ConfigStore &configStore,
                                       Displays &displayList, Clock &systemClock, SystemWallpaperSync wallpaperSync,
                                       QObject *parent)
    : QObject(parent)
    , engine(rotationEngine)
    , store(configStore)
    , displays(displayList)
    , clock(systemClock)
    , sync(std::move(wallpaperSync))
    , random([] { return QRandomGenerator::system()->generate64(); })
{
}

RotationController::~RotationController() = default;

QString RotationController::groupKey(const PlaylistConfig &config, const QString &screenKey)
{
    // A display with its own perScreen entry forms a group keyed by its own key, so such a group
    // holds exactly one display; every other display falls into defaultGroup.
    return config.perScreen.contains(screenKey) ? screenKey : defaultGroup;
}

qint64 RotationController::wrapIndex(qint64 index, qint64 count)
{
    // In C++ the remainder keeps the dividend's sign: wrapIndex(-1, 5) computes -1 % 5 = -1 and
    // returns 4, while wrapIndex(7, 5) returns 2.
    const qint64 r = index % count;
    return r < 0 ? r + count : r;
}

quint64 RotationController::uniformBelow(quint64 bound, const RandomSource &source)
{
    // Reject the top partial block of the 64-bit range, so every residue is
    // equally likely.
    const quint64 limit = std::numeric_limits<quint64>::max() - (std::numeric_limits<quint64>::max() % bound + 1) % bound;
    // For bound 4, max % 4 is 3 and (3 + 1) % 4 is 0, so limit is max and no draw is rejected. For
    // bound 3, max % 3 is 0, so limit is max - 1, which leaves 2^64 - 1 accepted draws, a multiple
    // of 3. For bound 1 the result is always 0.
    for (;;) {
        const quint64 draw = source();
        if (draw <= limit)
            return draw % bound;
    }
}

qint64 RotationController::nextIndex(qint64 index, qint64 count, PlaybackOrderPattern order,
                                     const RandomSource &source)
{
    switch (order) {
    case PlaybackOrderPattern::fromStart:
        // Example: index 4 of 5 wraps to 0.
        return wrapIndex(index + 1, count);
    case PlaybackOrderPattern::fromEnd:
        // Adding count before subtracting keeps the argument non-negative: index 0 of 5 gives 4.
        return wrapIndex(index + count - 1, count);
    case PlaybackOrderPattern::random: {
        // With a single video, random order stays on index 0.
        if (count <= 1)
            return wrapIndex(index, count);
        const auto draw = qint64(uniformBelow(quint64(count), source));
        // A draw equal to the current index becomes the following index, so with two or more
        // videos the same one never plays twice in a row: index 2 of 5 with draw 2 gives 3.
        return draw == index ? wrapIndex(index + 1, count) : draw;
    }
    case PlaybackOrderPattern::static_:
        break;
    }
    // Static order, or any value not listed above, keeps the position and only wraps it.
    return wrapIndex(index, count);
}

void RotationController::start()
{
    // The timer exists only after start, so this check makes a second call do nothing and also
    // backs isRunning.
    if (timer)
        return;
    // The engine keeps these callbacks, so each one checks the guarded pointer and drops the call
    // once the controller is destroyed.
    QPointer<RotationController> self(this);
    engine.setOnVideoEnded([self](const QString &screenKey) {
        if (self)
            self->videoEnded(screenKey);
    });
    engine.setOnVideoGaveUp([self](const QString &screenKey) {
        if (self)
            self->videoGaveUp(screenKey);
    });
    // A change of displays forces a tick, so every display, new ones included, gets its video even
    // when no group's plan changed.
    engine.setOnScreensChanged([self] {
        if (self)
            self->tick(true);
    });
    // The first tick runs before the timer starts, so videos appear at once rather than after the
    // first 20-second interval.
    tick(false);

    timer = std::make_unique<QTimer>();
    timer->setInterval(tickIntervalMs);
    connect(timer.get(), &QTimer::timeout, this, [this] { tick(false); });
    timer->start();
}

void RotationController::tick(bool force)
{
    // The configuration is loaded on every tick, so an edit takes effect at the next tick without
    // any notification.
    const PlaylistConfig config = store.load();
    const DisplayList screens = displays.displays();
    const QDateTime now = clock.now();

    // 1. One plan per group, from the group's first display in system order.
    QHash<QString, Plan> plans;
    QSet<QString> decided;
    for (const Display &display : screens) {
        const QString group = groupKey(config, display.key);
        // Only the first display of a group in system order decides; later displays of the same
        // group reuse its plan in step 3.
        if (decided.contains(group))
            continue;
        decided.insert(group);

        const ScreenConfig settings = config.effectiveScreenConfig(display.key);
        const QStringList playlist = ConfigStore::listVideos(settings.folderPath);
        if (playlist.isEmpty())
            continue; // its displays keep whatever they show

        const qint64 count = playlist.size();
        // A stored index can exceed a list that shrank: stored 7 in a folder of 5 plays index 2.
        qint64 index = wrapIndex(settings.currentIndex, count);
        // Groups that rotate on video end do not advance here; advanceAfterEnd moves them.
        const bool timerAdvances =
            settings.orderPattern != PlaybackOrderPattern::static_ && !settings.rotateOnVideoEnd;
        // A group whose every video gave up tries again after its interval.
        const bool retries = settings.orderPattern != PlaybackOrderPattern::static_ && everyVideoGaveUp(group, playlist);
        // With intervalSeconds 600, a lastAdvanced 601 seconds ago advances the group and one 599
        // seconds ago keeps it.
        if ((timerAdvances || retries) && secondsSince(settings.lastAdvanced, now) >= settings.intervalSeconds) {
            index = nextIndex(index, count, settings.orderPattern, random);
            commitPosition(group, index, display.key);
            // Clearing the give-up record after a move gives every video of the group another try.
            gaveUpByGroup.remove(group);
        }
        // A group that rotates on video end plays each video once.
        const bool loop = settings.orderPattern == PlaybackOrderPattern::static_ || !settings.rotateOnVideoEnd;
        plans.insert(group, Plan{index, playlist, settings, loop});
    }

    // 2. Which groups changed. Render pattern and start offset alone do not count.
    QSet<QString> changed;
    for (auto it = plans.cbegin(); it != plans.cend(); ++it) {
        const Plan &plan = it.value();
        const LoadedState next{plan.index, plan.playlist, plan.loop};
        const auto loaded = loadedByGroup.constFind(it.key());
        // LoadedState compares index, playlist and loop; a group seen for the first time always
        // counts as changed.
        const bool differs = loaded == loadedByGroup.constEnd() || *loaded != next;
        if (differs) {
            changed.insert(it.key());
            // A change of index, list or looping forgets the videos that gave up.
            gaveUpByGroup.remove(it.key());
        }
        if (differs || force)
            loadedByGroup.insert(it.key(), next);
    }

    // 3. Apply to every display of a changed group (or all, when forced).
    for (const Display &display : screens) {
        const QString group = groupKey(config, display.key);
        const auto plan = plans.constFind(group);
        // Groups without a plan (an empty folder) and unchanged groups in an unforced tick are
        // skipped, so their displays keep what they show.
        if (plan == plans.constEnd() || !(force || changed.contains(group)))
            continue;
        // The plan's index was wrapped into the playlist's range, so at() stays in bounds.
        const QString &video = plan->playlist.at(plan->index);
        engine.play(display.key, video, plan->loop, plan->settings.renderPattern, plan->settings.startOffsetPercent);
        trace(QStringLiteral("tick: screen=") + display.key + QStringLiteral(" group=") + group
              + QStringLiteral(" index=") + QString::number(plan->index) + QStringLiteral(" order=")
              + rawValue(plan->settings.orderPattern) + QStringLiteral(" file=") + fileName(video));
        // Does nothing unless the main display belongs to this group.
        syncSystemWallpaper(group, config, video);
    }
}

void RotationController::videoEnded(const QString &screenKey)
{
    advanceAfterEnd(screenKey, false);
}

void RotationController::videoGaveUp(const QString &screenKey)
{
    advanceAfterEnd(screenKey, true);
}

bool RotationController::everyVideoGaveUp(const QString &group, const QStringList &playlist) const
{
    const auto failed = gaveUpByGroup.constFind(group);
    // With no record or an empty list, the group never counts as exhausted.
    if (failed == gaveUpByGroup.constEnd() || playlist.isEmpty())
        return false;
    for (const QString &video : playlist) {
        if (!failed->contains(video))
            return false;
    }
    return true;
}

void RotationController::advanceAfterEnd(const QString &screenKey, bool gaveUp)
{
    const PlaylistConfig config = store.load();
    const QString group = groupKey(config, screenKey);
    const DisplayList screens = displays.displays();

    if (group == defaultGroup) {
        // Every display of the default group plays the same video; only its
        // first display may move the group on.
        if (screens.isEmpty())
            return;
        const Display *first = nullptr;
        for (const Display &display : screens) {
            if (groupKey(config, display.key) == defaultGroup) {
                first = &display;
                break;
            }
        }
        // Also returns when no display belongs to the default group. A group keyed by a perScreen
        // entry has a single display, so it needs no such filter.
        if (!first || first->key != screenKey)
            return;
    }

    const ScreenConfig settings = config.effectiveScreenConfig(screenKey);
    // Groups that do not rotate on video end ignore ends and give-ups; static order never moves.
    if (settings.orderPattern == PlaybackOrderPattern::static_ || !settings.rotateOnVideoEnd)
        return;

    const QStringList playlist = ConfigStore::listVideos(settings.folderPath);
    const auto loaded = loadedByGroup.constFind(group);
    // Without loaded state for the group there is no playing video to advance from.
    if (loaded == loadedByGroup.constEnd() || playlist.isEmpty() || loaded->index < 0)
        return;

    const qint64 count = playlist.size();
    // The base is the video that is playing, not the stored position.
    qint64 index = nextIndex(loaded->index, count, settings.orderPattern, random);
    if (gaveUp) {
        // The failed video comes from the list that was loaded, which can differ from the folder's
        // current list; value() yields an empty string for an index outside it.
        const QString failedVideo = loaded->playlist.value(loaded->index);
        // operator[] creates the group's set on its first give-up.
        QSet<QString> &failed = gaveUpByGroup[group];
        failed.insert(failedVideo);
        trace(QStringLiteral("videoGaveUp: group=") + group + QStringLiteral(" file=") + fileName(failedVideo)
              + QStringLiteral(", treated as its end"));
        if (everyVideoGaveUp(group, playlist)) {
            // No spinning through a folder of files that cannot be played.
            trace(QStringLiteral("videoGaveUp: group=") + group
                  + QStringLiteral(" every video gave up; waiting for a change or the interval"));
            // Returns without storing or playing anything; tick's retry rule moves the group once
            // its interval passes.
            return;
        }
        // Steps past failed videos, at most count - 1 times. With fromStart, 4 videos, loaded
        // index 0 and failed videos 1 and 2, the steps go 1, 2, 3 and play 3. If every step lands
        // on a failed video, the last one reached plays.
        for (qint64 tries = 1; tries < count && failed.contains(playlist.at(index)); ++tries)
            index = nextIndex(index, count, settings.orderPattern, random);
    } else {
        // A normal end clears the group's give-up record.
        gaveUpByGroup.remove(group);
    }
    commitPosition(group, index, screenKey);
    // Recording loop as false matches tick's plan for a rotate-on-end group, so the next tick sees
    // no change and does not replay.
    loadedByGroup.insert(group, LoadedState{index, playlist, false});

    const QString &video = playlist.at(index);
    for (const Display &display : screens) {
        if (groupKey(config, display.key) == group)
            engine.play(display.key, video, false, settings.renderPattern, settings.startOffsetPercent);
    }
    trace(QStringLiteral("videoEnded: group=") + group + QStringLiteral(" index=") + QString::number(index)
          + QStringLiteral(" order=") + rawValue(settings.orderPattern) + QStringLiteral(" file=") + fileName(video));
    syncSystemWallpaper(group, config, video);
}

void RotationController::commitPosition(const QString &group, qint64 index, const QString &screenKey)
{
    // The timestamp is read once, before the update, and becomes the group's lastAdvanced.
    const QDateTime now = clock.now();
    store.update([&](PlaylistConfig &config) {
        if (group == defaultGroup) {
            // The default group keeps its position in the top-level configuration fields.
            config.currentIndex = index;
            config.lastAdvanced = now;
            return;
        }
        // An entry removed meanwhile is not brought back.
        const auto entry = config.perScreen.find(screenKey);
        // For a non-default group, screenKey is the group's key.
        if (entry == config.perScreen.end())
            return;
        entry->currentIndex = index;
        entry->lastAdvanced = now;
    });
}

void RotationController::syncSystemWallpaper(const QString &group, const PlaylistConfig &config,
                                             const QString &videoPath)
{
    const auto main = displays.mainDisplay();
    // Only the main display's group is mirrored to the desktop picture and the lock screen; with
    // no main display nothing is mirrored.
    if (!main || groupKey(config, main->key) != group)
        return;
    // Each sync hook is optional, and an empty one is skipped.
    if (config.posterSyncEnabled && sync.syncPoster)
        sync.syncPoster(videoPath);
    if (config.lockScreenEnabled) {
        // The trace is written whenever lock screen sync is enabled, even if no hook is installed.
        trace(QStringLiteral("LockScreenSync.sync called for ") + fileName(videoPath));
        if (sync.syncLockScreen)
            sync.syncLockScreen(videoPath);
    }
}

} // namespace orvella
