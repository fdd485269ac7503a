/*
 * Makes a PNG still of a video, sets it as every display's desktop picture, and remembers each
 * display place's picture from before its first replacement so that it can be put back. sync()
 * hands the decode to a pool of two worker threads, then posts applyPoster back to this object's
 * thread, which records originals in the JSON state file, sets the picture and prunes old posters.
 * Restoring reads and deletes the state on the calling thread, then calls the desktop picture
 * backend either inline or on a worker. The cache folder path is cached lazily and must be
 * computed on the owning thread before any worker reads it.
 */
#include "sync/PosterSync.h"

#include "media/VideoFrames.h"
#include "platform/Clock.h"
#include "platform/DesktopPicture.h"
#include "platform/Displays.h"
#include "platform/Paths.h"
#include "platform/Trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>

#include <algorithm>

namespace orvella {

namespace {
// The poster is the frame one second into the video.
const double posterTimeSeconds = 1.0;
}

PosterSync::PosterSync(Displays &displays, DesktopPicture &desktopPicture, Paths &paths, Clock &clock,
                       QObject *parent)
    : QObject(parent)
    , displays(displays)
    , desktopPicture(desktopPicture)
    , paths(paths)
    , clock(clock)
    , workers(new QThreadPool(this))
{
    // Posters of several quick syncs may be made side by side, as on a
    // concurrent queue, but a full-size decode is heavy: two at a time.
    workers->setMaxThreadCount(2);
}

PosterSync::~PosterSync()
{
    // Worker tasks capture this, so destruction waits for every running and queued one.
    workers->waitForDone();
}

QString PosterSync::posterCacheDirectory() const
{
    // The first call fixes the path and creates the folder; later calls only read the cached
    // string, which is why sync() makes that first call before any worker starts.
    if (cacheDirectory.isEmpty()) {
        cacheDirectory = QDir::cleanPath(paths.appDataDir() + QStringLiteral("/PosterCache"));
        QDir().mkpath(cacheDirectory);
    }
    return cacheDirectory;
}

QString PosterSync::stateFilePath() const
{
    return QDir::cleanPath(paths.appDataDir() + QStringLiteral("/poster-sync-state.json"));
}

void PosterSync::sync(const QString &videoPath)
{
    // Compute the folder here, on the owning thread, so workers only read it.
    posterCacheDirectory();
    QPointer<PosterSync> self(this);
    workers->start([this, self, videoPath] {
        // Runs on a worker; two syncs in quick succession may decode at the same time, and their
        // results are applied in the order they finish.
        const std::optional<QString> poster = generatePoster(videoPath);
        if (!poster)
            trace(QStringLiteral("poster generation failed for ") + QFileInfo(videoPath).fileName());
        // Posted to this object's thread; if the object is gone by then, the QPointer check drops
        // the result and no signal is emitted.
        QMetaObject::invokeMethod(this, [self, poster] {
            if (!self)
                return;
            if (poster)
                self->applyPoster(*poster);
            // The signal goes out on failure too, with an empty path.
            Q_EMIT self->syncFinished(poster.value_or(QString()));
        }, Qt::QueuedConnection);
    });
}

std::optional<QString> PosterSync::generatePoster(const QString &videoPath)
{
    const std::optional<QByteArray> png = VideoFrames::pngAt(videoPath, posterTimeSeconds);
    if (!png)
        return std::nullopt;
    // Named by the clock in milliseconds, for example poster-1000.png at 1000 ms; prunePosters
    // relies on these names sorting by time.
    const QString path = posterCacheDirectory() + QStringLiteral("/poster-")
        + QString::number(clock.now().toMSecsSinceEpoch()) + QStringLiteral(".png");
    // A failed write still returns the path: setting it then fails and is traced.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(*png);
        file.commit();
    }
    return path;
}

void PosterSync::applyPoster(const QString &posterPath)
{
    // Originals are recorded before the first picture is set, so the remembered picture is never
    // the poster about to be applied.
    backupOriginalsIfNeeded();
    bool allSucceeded = true;
    for (const Display &display : displays.displays()) {
        QString error;
        if (!desktopPicture.setPicture(display, posterPath, error)) {
            allSucceeded = false;
            trace(QStringLiteral("setDesktopImageURL failed: ") + error);
        }
    }
    // Pruning waits until every display took the new poster; any failure leaves all older posters
    // in place.
    if (allSucceeded)
        prunePosters(posterPath);
}

QString PosterSync::stateKey(const QString &screenKey, const QString &place)
{
    // Screen A with place dark gives A:dark; an empty place gives plain A.
    return place.isEmpty() ? screenKey : screenKey + QLatin1Char(':') + place;
}

std::pair<QString, QString> PosterSync::splitStateKey(const QString &key)
{
    // Screen keys never hold a colon; a place name may.
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {key, QString()};
    // Splits at the first colon: A:x:y gives screen A and place x:y.
    return {key.left(colon), key.mid(colon + 1)};
}

void PosterSync::backupOriginalsIfNeeded()
{
    QHash<QString, QString> state = loadState();
    bool changed = false;
    const QString posterFolder = posterCacheDirectory();
    for (const Display &display : displays.displays()) {
        // Each place of a display (a workspace, an activity, the dark
        // picture) keeps the picture it had before its first replacement.
        const DesktopPicture::PictureSet current = desktopPicture.currentPictures(display);
        for (auto it = current.cbegin(); it != current.cend(); ++it) {
            const QString key = stateKey(display.key, it.key());
            // A key already in the state keeps its first original, so repeated syncs never replace
            // it.
            if (state.contains(key))
                continue;
            // A place that already shows one of our posters has no original to
            // keep. One without a picture (empty) is kept as such.
            if (!it.value().isEmpty() && QDir::cleanPath(QFileInfo(it.value()).absolutePath()) == posterFolder)
                continue;
            state.insert(key, it.value());
            changed = true;
        }
    }
    // The state file is rewritten only when something new was remembered.
    if (changed)
        saveState(state);
}

void PosterSync::prunePosters(const QString &keeping)
{
    QDir folder(posterCacheDirectory());
    if (!folder.exists())
        return;
    QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                         QDir::NoSort);
    // Descending name order puts the newest posters first as long as their timestamps have the
    // same number of digits.
    std::sort(names.begin(), names.end(), std::greater<>());
    const QString keptName = QFileInfo(keeping).fileName();
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The two newest names and the poster just applied survive; every other entry, file or
        // folder, is removed.
        if (i < 2 || names.at(i) == keptName)
            continue;
        const QString path = folder.filePath(names.at(i));
        if (!QFile::remove(path))
            QDir(path).removeRecursively();
    }
}

QHash<QString, QString> PosterSync::loadState() const
{
    QHash<QString, QString> state;
    QFile file(stateFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return state;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return state;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A member that is not a string makes the whole document undecodable.
        if (!it.value().isString())
            return {};
        state.insert(it.key(), it.value().toString());
    }
    return state;
}

void PosterSync::saveState(const QHash<QString, QString> &state) const
{
    QJsonObject object;
    for (auto it = state.begin(); it != state.end(); ++it)
        object.insert(it.key(), it.value());
    // QSaveFile does not create folders; if the file cannot be opened, the old state file stays as
    // it was.
    QDir().mkpath(paths.appDataDir());
    QSaveFile file(stateFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    file.commit();
}

QString PosterSync::statusText(bool posterSyncEnabled)
{
    return posterSyncEnabled ? tr("Syncing with playlist") : tr("Off");
}

QString PosterSync::restoreStatusText(bool restored)
{
    return restored ? tr("Restored original wallpaper") : tr("Nothing to restore");
}

PosterSync::Originals PosterSync::takeOriginals()
{
    const QHash<QString, QString> state = loadState();
    Originals originals;
    // Without state, whether missing, unreadable or undecodable, nothing is returned and the file
    // is left as it is.
    if (state.isEmpty())
        return originals;
    for (const Display &display : displays.displays()) {
        DesktopPicture::PictureSet pictures;
        for (auto it = state.cbegin(); it != state.cend(); ++it) {
            const auto [screenKey, place] = splitStateKey(it.key());
            // Entries of displays not connected now, and originals whose file is gone, are
            // dropped; an empty original is kept because it stands for no picture.
            if (screenKey == display.key && (it.value().isEmpty() || QFileInfo::exists(it.value())))
                pictures.insert(place, it.value());
        }
        if (!pictures.isEmpty())
            originals.append({display, pictures});
    }
    // The state is removed even when some entries were dropped, so those originals are forgotten.
    QFile::remove(stateFilePath());
    return originals;
}

bool PosterSync::putBack(const Originals &originals, QStringList *restoredDisplays)
{
    bool restored = false;
    for (const auto &[display, pictures] : originals) {
        QString error;
        // A single display put back makes the result true; failed displays are only traced.
        if (desktopPicture.restorePictures(display, pictures, error)) {
            restored = true;
            if (restoredDisplays)
                restoredDisplays->append(display.name);
        } else {
            trace(QStringLiteral("restore setDesktopImageURL failed: ") + error);
        }
    }
    return restored;
}

bool PosterSync::restoreOriginals(QStringList *restoredDisplays)
{
    return putBack(takeOriginals(), restoredDisplays);
}

void PosterSync::restoreOriginalsInBackground(std::function<void(bool restored)> completion)
{
    // The state file is read and removed here on the calling thread; only the backend calls go to
    // the worker.
    const Originals originals = takeOriginals();
    QPointer<PosterSync> self(this);
    workers->start([this, self, originals, completion = std::move(completion)] {
        const bool restored = putBack(originals, nullptr);
        QMetaObject::invokeMethod(this, [self, completion, restored] {
            if (self && completion)
                completion(restored);
        }, Qt::QueuedConnection);
    });
}

void PosterSync::waitForPosters()
{
    workers->waitForDone();
}

} // namespace orvella
