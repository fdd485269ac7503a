#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QThreadPool;

namespace orvella {

class Clock;
class ConfigStore;
class LockScreenSystem;
class Paths;
class ProcessRunner;

// Puts the video of the main display onto the lock screen: replaces one of the
// system's aerial videos (the slot) with an HEVC copy, keeping the original
// beside it, restarts the wallpaper processes at the next lock and can put
// the original back. Where the desktop's lock screen shows a still picture
// instead, keeps that picture in step. All file and process work runs on
// one serial queue.
class LockScreenSync : public QObject
{
    Q_OBJECT
public:
    // Blocks the calling (queue) thread; tests pass one that advances a fake clock.
    using Sleep = std::function<void(double seconds)>;

    LockScreenSync(LockScreenSystem &system, ProcessRunner &runner, ConfigStore &config, Paths &paths,
                   Clock &clock, Sleep sleep = {}, QObject *parent = nullptr);
    ~LockScreenSync() override;

    // The completion for HEVCCache::ensureHEVC: any thread; queues the install.
    void handleHEVCReady(const std::optional<QString> &hevcPath);
    // Main thread, when the screen locks: queues the lock step if the sync is on.
    void handleScreenLocked();
    // Whether an aerial slot exists now.
    bool isAerialAvailable() const;
    // Only a slot needs the HEVC copy. Without one (Linux desktops), callers
    // can skip the transcode and hand the source to handleStillSource(),
    // which keeps the desktop's still lock screen picture in step from it.
    bool needsHEVCCopy() const { return isAerialAvailable(); }
    void handleStillSource(const QString &videoPath);
    // Queues the restore; the completion runs on this object's thread with
    // true if the original was put back.
    void restore(std::function<void(bool restored)> completion);

    // The lock screen status text for the settings: what really happens on
    // this desktop's lock screen, with the two toggles as they stand.
    QString statusText(bool lockScreenEnabled, bool posterSyncEnabled) const;
    // What the settings say after a restore: the system's aerial video where
    // there is one, else the desktop's lock screen picture, was put back.
    QString restoreStatusText(bool restored) const;

    QString stateFilePath() const;
    QString stillPictureStateFilePath() const;
    QString stillPictureDirectory() const;

    // Steps, public so that tests can drive them on the calling thread.
    std::optional<QString> findAerialSlot() const;
    void install(const QString &hevcPath);
    void lockStep();
    void restartWallpaperAgent();
    bool restoreNow();
    std::optional<QString> currentUserGeneratedUID();
    static std::optional<QString> parseGeneratedUID(const QByteArray &toolOutput);

    // Blocks until the queue is empty (tests, quit).
    void waitForQueue();

private:
    void saveState(const QString &aerialPath, const QString &backupPath) const;
    void writeLoginWindowPicture(const QString &hevcPath);
    void syncStillPicture(const QString &hevcPath);
    bool restoreStillPicture();
    void killWallpaperProcesses();
    bool isWallpaperAgentRunning();

    LockScreenSystem &system;
    ProcessRunner &runner;
    ConfigStore &config;
    Paths &paths;
    Clock &clock;
    Sleep sleep;
    QThreadPool *queue;
    QDateTime lastRestart; // only touched on the queue; invalid = the distant past
};

} // namespace orvella
