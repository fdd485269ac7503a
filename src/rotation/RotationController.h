#pragma once

#include "config/PlaylistConfig.h"
#include "platform/Display.h"
#include "rotation/RotationEngine.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace orvella {

class Clock;
class ConfigStore;
class Displays;

// Decides which video plays on which display and when the next one comes.
// Displays with their own perScreen entry are groups of their own; all others
// share the group "default". Reads the configuration afresh at every decision
// and writes each group's position back, so rotation resumes after a relaunch.
class RotationController : public QObject
{
    Q_OBJECT
public:
    struct LoadedState
    {
        qint64 index = 0;
        QStringList playlist;
        bool loop = false;

        friend bool operator==(const LoadedState &, const LoadedState &) = default;
    };

    // A uniformly distributed 64-bit number.
    using RandomSource = std::function<quint64()>;

    static inline const QString defaultGroup = QStringLiteral("default");
    // How often the timer samples the groups' intervals.
    static constexpr int tickIntervalMs = 20000;

    RotationController(RotationEngine &engine, ConfigStore &store, Displays &displays, Clock &clock,
                       SystemWallpaperSync sync, QObject *parent = nullptr);
    ~RotationController() override;

    // Installs the engine's callbacks, plays the first videos and starts the
    // timer. Does nothing when running.
    void start();
    void tick(bool force);
    void videoEnded(const QString &screenKey);
    // A window that plays once gave up on its video. Counts as its end, so
    // the group moves on; once every video of the group gave up, the group
    // waits for a change of its list or position, or for its interval.
    void videoGaveUp(const QString &screenKey);

    bool isRunning() const { return timer != nullptr; }
    const QHash<QString, LoadedState> &loadedGroups() const { return loadedByGroup; }

    // Tests pin the random order; the default is the system's random source.
    void setRandomSource(RandomSource source) { random = std::move(source); }

    // The index after `index` in a list of `count` videos. `count` >= 1.
    static qint64 nextIndex(qint64 index, qint64 count, PlaybackOrderPattern order, const RandomSource &random);
    // A number in [0, bound) without modulo bias. `bound` >= 1.
    static quint64 uniformBelow(quint64 bound, const RandomSource &random);
    // `index` brought into [0, count), negative values included. `count` >= 1.
    static qint64 wrapIndex(qint64 index, qint64 count);

private:
    static QString groupKey(const PlaylistConfig &config, const QString &screenKey);
    void commitPosition(const QString &group, qint64 index, const QString &screenKey);
    void advanceAfterEnd(const QString &screenKey, bool gaveUp);
    bool everyVideoGaveUp(const QString &group, const QStringList &playlist) const;
    void syncSystemWallpaper(const QString &group, const PlaylistConfig &config, const QString &videoPath);

    RotationEngine &engine;
    ConfigStore &store;
    Displays &displays;
    Clock &clock;
    SystemWallpaperSync sync;
    RandomSource random;
    std::unique_ptr<QTimer> timer;
    QHash<QString, LoadedState> loadedByGroup;
    // Per group, the videos that gave up since the group last changed.
    QHash<QString, QSet<QString>> gaveUpByGroup;
};

} // namespace orvella
