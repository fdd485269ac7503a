/*
 * Swaps a video into the system's aerial slot and keeps a still lock screen picture in step,
 * recording in JSON state files what it replaced so that restoreNow() can put it back. The public
 * handlers run on any thread and only queue work onto a pool of one thread, so install,
 * syncStillPicture, lockStep and restoreNow never overlap, and lastRestart is touched there alone.
 * install backs up the slot once, copies the HEVC file to a staging name beside the slot and
 * renames it over the slot, then writes a login-window picture. On each lock, lockStep kills the
 * wallpaper processes and waits up to 3 s for the agent to come back, skipping locks that come
 * within 1.5 s of the last restart.
 */
#include "sync/LockScreenSync.h"

#include "config/ConfigStore.h"
#include "media/VideoFrames.h"
#include "platform/Clock.h"
#include "platform/LockScreenSystem.h"
#include "platform/Paths.h"
#include "platform/ProcessRunner.h"
#include "platform/Trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QThread>
#include <QThreadPool>

#include <filesystem>
#include <system_error>

namespace orvella {

namespace {

// A lock within this many seconds of the last restart counts as a repeat of the same lock: after a
// restart at 10.0 s, a lock at 11.2 s is skipped and a lock at 11.6 s restarts again.
const double duplicateLockSeconds = 1.5;
// restartWallpaperAgent polls every 0.2 s for up to 3 s after the kill, so it sleeps at most about
// fifteen times before giving up.
const double relaunchWaitSeconds = 3.0;
const double relaunchPollSeconds = 0.2;
// Both the login-window picture and the still lock screen picture take the frame at this time into
// the video.
const double loginPictureSeconds = 0.5;

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Atomically puts `from` in the place of `to` (the file manager's replace-item).
bool replaceItem(const QString &to, const QString &from, QString &error)
{
    // The error_code overload does not throw. The rename replaces an existing target in one step
    // on POSIX systems, but only within one file system, so callers stage the new file next to its
    // target.
    std::error_code code;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), code);
    if (code) {
        error = QString::fromStdString(code.message());
        return false;
    }
    return true;
}

bool copyFile(const QString &from, const QString &to, QString &error)
{
    // QFile::copy refuses to overwrite an existing target, so callers remove any stale staging
    // file before copying.
    QFile source(from);
    if (!source.copy(to)) {
        error = source.errorString();
        return false;
    }
    return true;
}

bool writeAtomically(const QString &path, const QByteArray &bytes, QString &error)
{
    // QSaveFile writes to a temporary file and renames it over `path` only on commit, so a failed
    // write leaves any earlier file intact; `error` gets the message whichever step failed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

QJsonObject readJsonObject(const QString &path, bool &ok)
{
    // ok stays false for a missing or unreadable file and for JSON whose top level is not an
    // object; callers then treat the state as absent.
    ok = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return {};
    ok = true;
    return document.object();
}

} // namespace

LockScreenSync::LockScreenSync(LockScreenSystem &system, ProcessRunner &runner, ConfigStore &config,
                               Paths &paths, Clock &clock, Sleep sleep, QObject *parent)
    : QObject(parent)
    , system(system)
    , runner(runner)
    , config(config)
    , paths(paths)
    , clock(clock)
    , sleep(std::move(sleep))
    , queue(new QThreadPool(this))
{
    queue->setObjectName(QStringLiteral("com.halvbrook.orvella.lockscreensync"));
    queue->setMaxThreadCount(1); // one thread: a serial queue
    // Without an injected Sleep the queue thread really blocks: 0.2 s becomes 200000 microseconds.
    if (!this->sleep)
        this->sleep = [](double seconds) { QThread::usleep(static_cast<unsigned long>(seconds * 1e6)); };
}

LockScreenSync::~LockScreenSync()
{
    // Queued tasks capture this, so the destructor blocks until the last one has finished, before
    // any member goes away.
    queue->waitForDone();
}

QString LockScreenSync::stateFilePath() const
{
    return QDir::cleanPath(paths.appDataDir() + QStringLiteral("/lockscreen-state.json"));
}

QString LockScreenSync::stillPictureStateFilePath() const
{
    return QDir::cleanPath(paths.appDataDir() + QStringLiteral("/lockscreen-picture-state.json"));
}

QString LockScreenSync::stillPictureDirectory() const
{
    return QDir::cleanPath(paths.appDataDir() + QStringLiteral("/LockScreen"));
}

void LockScreenSync::handleHEVCReady(const std::optional<QString> &hevcPath)
{
    // With no path nothing is queued.
    if (!hevcPath)
        return;
    trace(QStringLiteral("LockScreenSync proceeding to install with ") + fileName(*hevcPath));
    const QString path = *hevcPath;
    // The path is copied into the task, which may run after the caller's string is gone.
    queue->start([this, path] { install(path); });
}

void LockScreenSync::handleStillSource(const QString &videoPath)
{
    // Checked here and again inside syncStillPicture; without a still-picture lock screen no task
    // is queued at all.
    if (!system.hasStillPicture())
        return;
    queue->start([this, videoPath] { syncStillPicture(videoPath); });
}

void LockScreenSync::handleScreenLocked()
{
    // The setting is read on every lock, so turning it off takes effect at the next lock.
    if (!config.load().lockScreenEnabled)
        return;
    queue->start([this] { lockStep(); });
}

bool LockScreenSync::isAerialAvailable() const
{
    return findAerialSlot().has_value();
}

void LockScreenSync::restore(std::function<void(bool)> completion)
{
    // The reply is posted as a queued call to this object's thread, which moves the completion off
    // the queue thread; the QPointer lets it notice if this object is gone by then.
    QPointer<LockScreenSync> self(this);
    queue->start([this, self, completion = std::move(completion)] {
        const bool restored = restoreNow();
        QMetaObject::invokeMethod(this, [self, completion, restored] {
            if (self && completion)
                completion(restored);
        }, Qt::QueuedConnection);
    });
}

QString LockScreenSync::statusText(bool lockScreenEnabled, bool posterSyncEnabled) const
{
    // Four cases in order: a slot or a still-picture desktop shows the sync state; an aerials
    // folder without a slot asks the user to pick one; a lock screen that mirrors the desktop
    // picture depends on poster sync; anything else cannot follow the playlist.
    if (isAerialAvailable() || system.hasStillPicture())
        return lockScreenEnabled ? tr("Syncing with playlist") : tr("Off");
    // A system with aerial videos can get one; a desktop without them cannot.
    if (!system.locations().aerialsDirectory.isEmpty())
        return tr("No Apple Aerial wallpaper found. Pick one in Screen Saver settings first");
    if (system.picture() == LockScreenPicture::desktopPicture)
        return posterSyncEnabled
            ? tr("The lock screen shows the desktop picture, which follows the playlist")
            : tr("The lock screen shows the desktop picture; turn on desktop picture sync to follow the playlist");
    return tr("This desktop's lock screen cannot show the wallpaper");
}

QString LockScreenSync::restoreStatusText(bool restored) const
{
    if (!restored)
        return tr("Nothing to restore");
    if (!system.locations().aerialsDirectory.isEmpty())
        return tr("Restored original Aerial");
    return tr("Restored original lock screen picture");
}

std::optional<QString> LockScreenSync::findAerialSlot() const
{
    const QString folder = system.locations().aerialsDirectory;
    if (folder.isEmpty())
        return std::nullopt;
    const QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    // NoSort keeps the listing order, so when several .mov files exist the first one listed
    // becomes the slot, and which one that is depends on the file system.
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &name : names) {
        if (QFileInfo(name).suffix() != QLatin1String("mov"))
            continue;
        // The backup and staging names are skipped so that they are never taken for the slot.
        if (name.endsWith(QLatin1String(".orvella-backup")) || name.endsWith(QLatin1String(".tmp")))
            continue;
        return dir.filePath(name);
    }
    return std::nullopt;
}

void LockScreenSync::install(const QString &hevcPath)
{
    trace(QStringLiteral("install() starting for ") + fileName(hevcPath));
    // Desktops whose lock screen shows a still get the video's still, slot or not.
    syncStillPicture(hevcPath);

    const std::optional<QString> slot = findAerialSlot();
    if (!slot)
        return;
    const QString slotPath = *slot;
    trace(QStringLiteral("found aerial slot ") + fileName(slotPath));

    QString error;
    const QString backupPath = slotPath + QStringLiteral(".orvella-backup");
    // The backup is made only once: if it already exists it holds the system's original, and
    // copying the current slot over it would lose that original.
    if (!QFileInfo::exists(backupPath) && !copyFile(slotPath, backupPath, error)) {
        trace(QStringLiteral("failed to back up original aerial: ") + error);
        return;
    }
    // Staging beside the slot keeps the rename on one file system; a stale .tmp from an earlier
    // failed run is removed first because the copy will not overwrite it.
    const QString staging = slotPath + QStringLiteral(".tmp");
    QFile::remove(staging);
    if (!copyFile(hevcPath, staging, error) || !replaceItem(slotPath, staging, error)) {
        trace(QStringLiteral("aerial slot swap failed: ") + error);
        // On failure the slot is left as it was and the staging copy is cleaned up.
        QFile::remove(staging);
        return;
    }
    // State is recorded only after a successful swap, pairing slot and backup for restoreNow().
    saveState(slotPath, backupPath);
    writeLoginWindowPicture(hevcPath);
}

void LockScreenSync::saveState(const QString &aerialPath, const QString &backupPath) const
{
    QJsonObject object;
    object.insert(QStringLiteral("aerialPath"), aerialPath);
    object.insert(QStringLiteral("backupPath"), backupPath);
    // QSaveFile does not create missing folders, so the app data folder is made first; a failed
    // write is ignored here.
    QDir().mkpath(paths.appDataDir());
    QString error;
    writeAtomically(stateFilePath(), QJsonDocument(object).toJson(QJsonDocument::Compact), error);
}

std::optional<QString> LockScreenSync::parseGeneratedUID(const QByteArray &toolOutput)
{
    // Output that is not valid UTF-8 yields no identifier.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(toolOutput);
    if (decoder.hasError())
        return std::nullopt;
    // Any white space separates: a trailing blank before the line break must not hide the identifier.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList pieces = text.split(blanks, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    // Only the last white-space separated piece counts: output made of a label, the identifier and
    // a trailing blank splits into two pieces, and the second piece is returned.
    const QString identifier = pieces.last().trimmed();
    // It becomes a folder name: anything that could leave the parent folder is refused.
    if (identifier.isEmpty() || identifier.contains(QLatin1Char('/')) || identifier == QLatin1String(".")
        || identifier == QLatin1String(".."))
        return std::nullopt;
    return identifier;
}

std::optional<QString> LockScreenSync::currentUserGeneratedUID()
{
    // The record path is built from the USER environment variable; an unset or empty USER gives no
    // identifier.
    const QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        return std::nullopt;
    const QString tool = system.locations().userIdentifierTool;
    if (tool.isEmpty())
        return std::nullopt;
    const ProcessResult result = runner.run(
        tool, {QStringLiteral("."), QStringLiteral("-read"), QStringLiteral("/Users/") + user,
               QStringLiteral("GeneratedUID")});
    // Only a failed start is rejected here; the exit code is not checked, and parseGeneratedUID
    // judges the output alone.
    if (!result.started)
        return std::nullopt;
    return parseGeneratedUID(result.standardOutput);
}

void LockScreenSync::writeLoginWindowPicture(const QString &hevcPath)
{
    const QString root = system.locations().loginPictureRoot;
    if (root.isEmpty())
        return;
    const std::optional<QString> uid = currentUserGeneratedUID();
    if (!uid)
        return;
    // The identifier was checked to contain no slash and not to be . or .., so the folder stays
    // directly under root.
    const QString folder = QDir::cleanPath(root + QLatin1Char('/') + *uid);
    if (!QDir().mkpath(folder))
        return;
    const std::optional<QByteArray> png = VideoFrames::pngAt(hevcPath, loginPictureSeconds);
    if (!png)
        return;
    QString error;
    // The PNG is written under a staging name and renamed over lockscreen.png, so a reader sees
    // either the old picture or the new one; failures are only traced.
    const QString staging = folder + QStringLiteral("/lockscreen.new.png");
    if (!writeAtomically(staging, *png, error)
        || !replaceItem(folder + QStringLiteral("/lockscreen.png"), staging, error))
        trace(QStringLiteral("cold-boot poster write failed: ") + error);
}

void LockScreenSync::syncStillPicture(const QString &hevcPath)
{
    if (!system.hasStillPicture())
        return;
    const QString folder = stillPictureDirectory();
    QDir().mkpath(folder);

    // The user's own picture is remembered once, never one of ours.
    if (!QFileInfo::exists(stillPictureStateFilePath())) {
        const std::optional<QString> current = system.currentStillPicture();
        // Empty is the desktop's default picture, which is put back as such.
        if (current && (current->isEmpty() || QDir::cleanPath(QFileInfo(*current).absolutePath()) != folder)) {
            QJsonObject object;
            object.insert(QStringLiteral("originalPicture"), *current);
            QString error;
            writeAtomically(stillPictureStateFilePath(), QJsonDocument(object).toJson(QJsonDocument::Compact),
                            error);
        }
    }

    const std::optional<QByteArray> png = VideoFrames::pngAt(hevcPath, loginPictureSeconds);
    if (!png)
        return;
    // A new name each time: desktops reload the picture only when its name changes.
    const QString name = QStringLiteral("lockscreen-") + QString::number(clock.now().toMSecsSinceEpoch())
        + QStringLiteral(".png");
    // With the clock at 1000 ms, for example, the still becomes lockscreen-1000.png in the
    // LockScreen folder.
    const QString path = folder + QLatin1Char('/') + name;
    QString error;
    if (!writeAtomically(path, *png, error) || !system.setStillPicture(path, error)) {
        trace(QStringLiteral("lock screen picture failed: ") + error);
        // A half-written or refused picture is removed while the older stills stay, so the one
        // that was last set remains on disk.
        QFile::remove(path);
        return;
    }
    QDir dir(folder);
    // Older stills are removed only after the new one is set, so the picture being shown is never
    // the one deleted.
    for (const QString &old : dir.entryList({QStringLiteral("lockscreen-*.png")}, QDir::Files)) {
        if (old != name)
            dir.remove(old);
    }
}

bool LockScreenSync::restoreStillPicture()
{
    bool ok = false;
    const QJsonObject object = readJsonObject(stillPictureStateFilePath(), ok);
    if (!ok)
        return false;
    bool restored = false;
    const QString original = object.value(QStringLiteral("originalPicture")).toString();
    // An empty original is the desktop's default and is set as such; a non-empty original that no
    // longer exists is not set, and the still counts as not restored.
    if (object.value(QStringLiteral("originalPicture")).isString() && (original.isEmpty() || QFileInfo::exists(original))) {
        QString error;
        if (system.setStillPicture(original, error))
            restored = true;
        else
            trace(QStringLiteral("restore failed: ") + error);
    }
    // The state file is removed whether or not the restore worked, so a failed restore is not
    // retried, and a later sync remembers the current picture afresh.
    QFile::remove(stillPictureStateFilePath());
    // Our stills are no longer shown anywhere once the user's picture is back.
    if (restored) {
        QDir dir(stillPictureDirectory());
        for (const QString &still : dir.entryList({QStringLiteral("lockscreen-*.png")}, QDir::Files))
            dir.remove(still);
        // rmdir removes the folder only if it is now empty.
        QDir().rmdir(stillPictureDirectory());
    }
    return restored;
}

void LockScreenSync::lockStep()
{
    const QDateTime now = clock.now();
    // An invalid lastRestart, before any restart, never counts as a duplicate.
    if (lastRestart.isValid()) {
        const double elapsed = double(lastRestart.msecsTo(now)) / 1000.0;
        if (elapsed < duplicateLockSeconds) {
            trace(QStringLiteral("[LockScreenSync] lock event, restarted ") + QString::number(elapsed)
                  + QStringLiteral("s ago, treating as duplicate notification"));
            return;
        }
    }
    restartWallpaperAgent();
}

void LockScreenSync::restartWallpaperAgent()
{
    const LockScreenLocations where = system.locations();
    // Without a wallpaper process there is nothing that would reload the slot.
    if (where.wallpaperAgentProcess.isEmpty())
        return;
    killWallpaperProcesses();
    // lastRestart is taken after the kill, so both the duplicate window and the deadline start
    // from it; a restart made by restoreNow also opens the window.
    lastRestart = clock.now();
    const QDateTime deadline = lastRestart.addMSecs(qint64(relaunchWaitSeconds * 1000));
    // With no process query tool the agent never counts as running, so the loop waits the full 3
    // s.
    while (!isWallpaperAgentRunning()) {
        if (clock.now() >= deadline)
            break;
        sleep(relaunchPollSeconds);
    }
    if (!isWallpaperAgentRunning()) {
        trace(QStringLiteral("[LockScreenSync] ") + where.wallpaperAgentProcess
              + QStringLiteral(" relaunch not confirmed within 3.0s, retrying"));
        // The second kill is not followed by another wait: the method returns at once.
        killWallpaperProcesses();
    }
}

void LockScreenSync::killWallpaperProcesses()
{
    const LockScreenLocations where = system.locations();
    QStringList names;
    for (const QString &name : {where.wallpaperAgentProcess, where.aerialsExtensionProcess}) {
        if (!name.isEmpty())
            names.append(name);
    }
    // Nothing runs without a kill tool or without any process name.
    if (names.isEmpty() || where.killTool.isEmpty())
        return;
    runner.run(where.killTool, names);
}

bool LockScreenSync::isWallpaperAgentRunning()
{
    const LockScreenLocations where = system.locations();
    if (where.processQueryTool.isEmpty())
        return false;
    const ProcessResult result =
        runner.run(where.processQueryTool, {QStringLiteral("-x"), where.wallpaperAgentProcess});
    // The agent counts as running only when the query tool started, did not crash and exited with
    // 0.
    return result.started && !result.crashed && result.exitCode == 0;
}

bool LockScreenSync::restoreNow()
{
    bool restored = false;
    bool ok = false;
    const QJsonObject state = readJsonObject(stateFilePath(), ok);
    const QString aerialPath = state.value(QStringLiteral("aerialPath")).toString();
    const QString backupPath = state.value(QStringLiteral("backupPath")).toString();
    // Without a readable state or an existing backup the video slot is left untouched, but the
    // still picture is still restored below.
    if (ok && state.value(QStringLiteral("aerialPath")).isString() && state.value(QStringLiteral("backupPath")).isString()
        && QFileInfo::exists(backupPath)) {
        // The backup is copied, not moved, so it stays beside the slot after the restore.
        const QString staging = aerialPath + QStringLiteral(".restore.tmp");
        QFile::remove(staging);
        QString error;
        if (!copyFile(backupPath, staging, error) || !replaceItem(aerialPath, staging, error)) {
            trace(QStringLiteral("restore failed: ") + error);
            QFile::remove(staging);
        } else {
            // The state is forgotten only after the slot has its original back, and the agent is
            // restarted so that it reloads the slot.
            QFile::remove(stateFilePath());
            restartWallpaperAgent();
            restored = true;
        }
    }
    // The desktop's own lock screen picture comes back with the video.
    if (restoreStillPicture())
        restored = true;
    return restored;
}

void LockScreenSync::waitForQueue()
{
    queue->waitForDone();
}

} // namespace orvella
