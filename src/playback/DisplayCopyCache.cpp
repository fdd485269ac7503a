/*
 * Decides which file plays for a video, a cached smaller copy that covers the display or else the
 * original, and makes such copies in the background. fileToPlay is the entry point: it looks for a
 * finished copy, otherwise adds the wanted size to pending and queues startPending once per
 * event-loop turn. startPending turns each request into a Job on the one-thread pool, which probes
 * the shown size, transcodes into a hidden staging file, checks that a frame decodes, writes a
 * ".source" sidecar naming the original and renames the staging file into place. The Outcome goes
 * back to finish() on the main thread, which clears the busy mark, remembers what was learnt and
 * emits the signals.
 */
#include "playback/DisplayCopyCache.h"

#include "media/DisplayCopyTranscoder.h"
#include "media/VideoFrames.h"
#include "platform/Paths.h"
#include "platform/Trace.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>
#include <QUuid>

#include <atomic>
#include <cmath>
#include <utility>

namespace orvella {

namespace {

const QString stagingSuffix = QStringLiteral(".partial");
const QString sourceSuffix = QStringLiteral(".source");
// A copy's sidecar is its entry name plus ".source" and holds the full source path as UTF-8.
const QString entrySuffix = QStringLiteral(".mp4");

// A missing file or an invalid time gives 0, so a vanished source yields names with "-0-".
qint64 modificationTime(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    const QDateTime time = info.lastModified();
    return time.isValid() ? time.toSecsSinceEpoch() : 0;
}

QString sourceKey(const QString &path, qint64 modified)
{
    // A changed file gets a new key, so sizes and failures learnt about its older content no
    // longer apply to it.
    return path + QLatin1Char('\n') + QString::number(modified);
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The name of an entry, split: file name part, modification time, display size.
struct EntryParts
{
    QString stem;
    qint64 modified = 0;
    QSize display;
};

std::optional<EntryParts> parseEntry(const QString &fileName)
{
    // The stem capture is greedy, and the digit groups are anchored at the end:
    // "my-clip-1234-1920x1080.mp4" gives stem "my-clip", time 1234 and size 1920x1080.
    static const QRegularExpression pattern(QStringLiteral("^(.*)-(\\d+)-(\\d+)x(\\d+)\\.mp4$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    return EntryParts{match.captured(1), match.captured(2).toLongLong(),
                      QSize(match.captured(3).toInt(), match.captured(4).toInt())};
}

QString readSource(const QString &entryPath)
{
    QFile file(entryPath + sourceSuffix);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

int evenAtLeastTwo(double value)
{
    // Rounds to the nearest even number, at least 2: 1080.4 gives 1080, 3 gives 4, and 1 gives 2.
    return std::max(2, int(std::lround(value / 2.0)) * 2);
}

} // namespace

struct DisplayCopyCache::Job
{
    QString source;
    qint64 modified = 0;
    QSize display;
    QSize knownShown; // from an earlier probe, or empty
    QString entry;
    QString staging;
    // Written by cancelAll on the main thread while the transcoder reads it on the worker.
    std::atomic<bool> cancelled{false};
};

struct DisplayCopyCache::Outcome
{
    // Starts as failed, so any path that sets nothing reports a failure.
    enum Kind { finished, notNeeded, unusable, failed, cancelled } kind = failed;
    QSize shown;
    QString error;
    qint64 milliseconds = 0;
};

DisplayCopyCache::DisplayCopyCache(Paths &paths, QThread::Priority priority, QObject *parent)
    : QObject(parent)
    , paths(paths)
    , workers(new QThreadPool(this))
{
    // One copy at a time, on one thread, only when nothing else wants the CPU.
    workers->setMaxThreadCount(1);
    workers->setThreadPriority(priority);
}

DisplayCopyCache::~DisplayCopyCache()
{
    // Cancelling first lets a running transcode stop instead of running to its end while the
    // destructor waits.
    cancelAll();
    workers->waitForDone();
}

QSize DisplayCopyCache::copySize(const QSize &video, const QSize &display)
{
    if (video.isEmpty() || display.isEmpty())
        return {};
    const double videoPixels = double(video.width()) * video.height();
    const double displayPixels = double(display.width()) * display.height();
    // E.g. a 3840x2160 video (8,294,400 px) on a 1920x1080 display (2,073,600 px) is over 1.5
    // times the display, and scale 0.5 gives a 1920x1080 copy.
    if (videoPixels <= oversizeFactor * displayPixels)
        return {};
    // Just covering the display keeps every gravity sharp: fill crops the
    // overhang, fit shrinks a little further.
    const double scale = std::max(double(display.width()) / video.width(), double(display.height()) / video.height());
    const QSize copy(evenAtLeastTwo(video.width() * scale), evenAtLeastTwo(video.height() * scale));
    // A very long or tall video may need most of its pixels to cover the display.
    if (double(copy.width()) * copy.height() * oversizeFactor >= videoPixels)
        return {};
    return copy;
}

QString DisplayCopyCache::entryName(const QString &videoPath, const QSize &displaySize)
{
    // Only the file name is used, so same-named videos from different folders share entry names;
    // the sidecar tells them apart.
    QString name = QFileInfo(videoPath).fileName();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name + QLatin1Char('-') + QString::number(modificationTime(videoPath)) + QLatin1Char('-')
        + sizeText(displaySize) + entrySuffix;
}

QString DisplayCopyCache::cacheDirectory() const
{
    // The folder is created and leftover staging files are cleared on the first call. startPending
    // calls this before starting any job, so no staging file of this object is ever swept.
    if (directory.isEmpty()) {
        directory = QDir::cleanPath(paths.appDataDir() + QStringLiteral("/DisplayCopies"));
        QDir().mkpath(directory);
        removeLeftovers();
    }
    return directory;
}

// Staging files of a process that ended mid-copy are never finished.
void DisplayCopyCache::removeLeftovers() const
{
    QDir folder(directory);
    // Staging names begin with ".", hence the hidden-file flag.
    const QStringList leftovers = folder.entryList({QStringLiteral(".*") + stagingSuffix}, QDir::Files | QDir::Hidden);
    for (const QString &name : leftovers)
        folder.remove(name);
}

void DisplayCopyCache::removeStaleCopies()
{
    QDir folder(cacheDirectory());
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (name.endsWith(sourceSuffix)) {
            const QString entry = name.chopped(sourceSuffix.size());
            // A sidecar whose copy is gone, and which no job is writing, is removed.
            if (!busyEntries.contains(entry) && !folder.exists(entry))
                folder.remove(name);
            continue;
        }
        if (busyEntries.contains(name))
            continue;
        const auto parts = parseEntry(name);
        if (!parts)
            continue; // not ours
        const QString source = readSource(folder.filePath(name));
        // A copy is stale when its sidecar is missing or empty, its source is gone, or the
        // source's time differs from the one in its name.
        const bool stale = source.isEmpty() || !QFileInfo::exists(source) || modificationTime(source) != parts->modified;
        if (!stale)
            continue;
        trace(QStringLiteral("Display copy removed, its source is gone or changed: ") + name);
        folder.remove(name);
        folder.remove(name + sourceSuffix);
    }
}

bool DisplayCopyCache::discard(const QString &copyPath)
{
    const QFileInfo info(copyPath);
    // Only files directly in the cache folder that have a copy's name shape are touched; anything
    // else gives false.
    if (QDir::cleanPath(info.absolutePath()) != cacheDirectory() || !parseEntry(info.fileName()))
        return false;
    trace(QStringLiteral("Display copy failed to play, removed: ") + info.fileName() + QStringLiteral("; the original plays"));
    // Recording the name stops startPending from making this same entry again in this run.
    failedEntries.insert(info.fileName());
    QFile::remove(copyPath);
    QFile::remove(copyPath + sourceSuffix);
    return true;
}

// The smallest finished copy of this very source (same path, same
// modification time) that covers the display.
std::optional<QString> DisplayCopyCache::existingCopy(const QString &videoPath, qint64 modified,
                                                      const QSize &displaySize) const
{
    QString stem = QFileInfo(videoPath).fileName();
    stem.replace(QLatin1Char(' '), QLatin1Char('_'));
    const QDir folder(cacheDirectory());
    const QStringList names = folder.entryList({QStringLiteral("*") + entrySuffix}, QDir::Files);
    std::optional<QString> best;
    qint64 bestPixels = 0;
    for (const QString &name : names) {
        const auto parts = parseEntry(name);
        // Entries a job is still producing are skipped.
        if (!parts || parts->stem != stem || parts->modified != modified || busyEntries.contains(name))
            continue;
        // Both sides must cover the display.
        if (parts->display.width() < displaySize.width() || parts->display.height() < displaySize.height())
            continue;
        const qint64 pixels = qint64(parts->display.width()) * parts->display.height();
        // The sidecar is read only for a candidate smaller than the best so far. With copies for
        // 1920x1080 and 2560x1440, a 1920x1080 display gets the first.
        if (best && pixels >= bestPixels)
            continue;
        const QString path = folder.filePath(name);
        if (readSource(path) != videoPath)
            continue; // a namesake from another folder
        best = path;
        bestPixels = pixels;
    }
    return best;
}

QString DisplayCopyCache::fileToPlay(const QString &videoPath, const QSize &displaySize)
{
    // For empty input the video comes back unchanged, without a sweep or a request.
    if (displaySize.isEmpty() || videoPath.isEmpty())
        return videoPath;
    if (!cleaned) {
        cleaned = true;
        // The stale-copy sweep runs once per object, on its first real request.
        removeStaleCopies();
    }
    const qint64 modified = modificationTime(videoPath);
    if (const auto copy = existingCopy(videoPath, modified, displaySize)) {
        trace(QStringLiteral("Display copy plays for ") + QFileInfo(videoPath).fileName() + QStringLiteral(": ")
              + QFileInfo(*copy).fileName());
        return *copy;
    }
    const QString key = sourceKey(videoPath, modified);
    // A source already known as unusable, or known not to be oversized for this display, is not
    // queued.
    if (unusableSources.contains(key))
        return videoPath;
    if (const auto known = shownSizes.constFind(key); known != shownSizes.constEnd()
        && copySize(*known, displaySize).isEmpty())
        return videoPath;

    QSize &wanted = pending[videoPath];
    // Takes each side's maximum: 1920x1080 and 1080x1920 asked for in one turn give one request
    // for 1920x1920.
    wanted = wanted.expandedTo(displaySize);
    if (!startScheduled) {
        startScheduled = true;
        // The queued call runs after the current turn, so every request of that turn is merged
        // into pending first.
        QMetaObject::invokeMethod(this, &DisplayCopyCache::startPending, Qt::QueuedConnection);
    }
    return videoPath;
}

void DisplayCopyCache::startPending()
{
    startScheduled = false;
    // The batch is taken whole, and pending is left empty for the next turn.
    const QHash<QString, QSize> requests = std::exchange(pending, {});
    for (auto it = requests.constBegin(); it != requests.constEnd(); ++it) {
        const QString &source = it.key();
        const QSize display = it.value();
        const qint64 modified = modificationTime(source);
        const QString key = sourceKey(source, modified);
        const QString name = entryName(source, display);
        // The name uses the current modification time and the merged size.
        if (unusableSources.contains(key) || failedEntries.contains(name) || busyEntries.contains(name))
            continue;
        const QSize known = shownSizes.value(key);
        if (!known.isEmpty() && copySize(known, display).isEmpty())
            continue;
        // A matching copy may have been finished since the request was made.
        if (existingCopy(source, modified, display))
            continue;

        auto job = std::make_shared<Job>();
        job->source = source;
        job->modified = modified;
        job->display = display;
        job->knownShown = known;
        job->entry = cacheDirectory() + QLatin1Char('/') + name;
        // Hidden and with its own suffix, so that no lookup mistakes it for a copy.
        job->staging = cacheDirectory() + QStringLiteral("/.") + name + QLatin1Char('.')
            + QUuid::createUuid().toString(QUuid::Id128) + stagingSuffix;
        // The entry stays busy, and isBusy stays true, until finish runs for it.
        busyEntries.insert(name);
        jobs.append(job);

        QPointer<DisplayCopyCache> self(this);
        workers->start([self, job] {
            Outcome outcome;
            QElapsedTimer timer;
            timer.start();
            // A size learnt by an earlier job saves the probe.
            QSize shown = job->knownShown;
            if (shown.isEmpty()) {
                QString error;
                const auto probed = VideoFrames::shownSize(job->source, &error);
                if (!probed) {
                    outcome.kind = Outcome::unusable;
                    outcome.error = error;
                }
                shown = probed.value_or(QSize());
            }
            outcome.shown = shown;
            const QSize size = copySize(shown, job->display);
            // A video that turns out not to be oversized is not transcoded.
            if (outcome.kind != Outcome::unusable && size.isEmpty())
                outcome.kind = Outcome::notNeeded;
            if (outcome.kind != Outcome::unusable && !size.isEmpty()) {
                if (self)
                    QMetaObject::invokeMethod(self, [job, size] {
                        trace(QStringLiteral("Display copy started for ") + QFileInfo(job->source).fileName()
                              + QStringLiteral(" at ") + sizeText(size) + QStringLiteral(" (display ")
                              + sizeText(job->display) + QLatin1Char(')'));
                    }, Qt::QueuedConnection);
                const auto result = DisplayCopyTranscoder::transcode(job->source, job->staging, size, job->cancelled);
                outcome.kind = result.completed ? Outcome::finished : (result.cancelled ? Outcome::cancelled : Outcome::failed);
                outcome.error = result.error;
            }
            if (outcome.kind == Outcome::finished) {
                // Only a copy that decodes is put in place.
                QString error;
                // Reading a frame from the staging file; a copy that cannot give one is never
                // renamed into place.
                if (!VideoFrames::frameAt(job->staging, 0, 64, &error)) {
                    outcome.kind = Outcome::failed;
                    outcome.error = QStringLiteral("the copy does not decode: ") + error;
                }
            }
            if (outcome.kind == Outcome::finished) {
                // The sidecar is written before the rename, so a finished entry has its sidecar,
                // which existingCopy needs in order to use it.
                QSaveFile sidecar(job->entry + sourceSuffix);
                const bool noted = sidecar.open(QIODevice::WriteOnly) && sidecar.write(job->source.toUtf8()) >= 0
                    && sidecar.commit();
                // Clears any earlier entry of the same name, since QFile::rename does not
                // overwrite.
                QFile::remove(job->entry);
                if (!noted || !QFile::rename(job->staging, job->entry)) {
                    outcome.kind = Outcome::failed;
                    outcome.error = QStringLiteral("could not move the finished copy into place");
                    QFile::remove(job->entry + sourceSuffix);
                }
            }
            // The staging file is removed in every outcome; after a successful rename it is
            // already gone.
            QFile::remove(job->staging);
            // A failure after cancellation is reported as cancelled, so the entry is not marked
            // failed and can be asked for again.
            if (job->cancelled && outcome.kind == Outcome::failed)
                outcome.kind = Outcome::cancelled;
            outcome.milliseconds = timer.elapsed();
            if (self)
                QMetaObject::invokeMethod(self, [self, job, outcome] {
                    // Checked again on the main thread, where the object may have been destroyed
                    // after the call was posted.
                    if (self)
                        self->finish(job, outcome);
                }, Qt::QueuedConnection);
        });
    }
}

void DisplayCopyCache::finish(const std::shared_ptr<Job> &job, const Outcome &outcome)
{
    const QString name = QFileInfo(job->entry).fileName();
    busyEntries.remove(name);
    jobs.removeAll(job);
    const QString key = sourceKey(job->source, job->modified);
    const QString sourceName = QFileInfo(job->source).fileName();
    // The shown size is kept for every outcome, so later requests for this source skip the probe
    // or are not queued at all.
    if (!outcome.shown.isEmpty())
        shownSizes.insert(key, outcome.shown);
    switch (outcome.kind) {
    case Outcome::finished:
        trace(QStringLiteral("Display copy finished for ") + sourceName + QStringLiteral(": ") + name
              + QStringLiteral(" in ") + QString::number(double(outcome.milliseconds) / 1000.0, 'f', 1)
              + QStringLiteral(" s"));
        Q_EMIT copyFinished(job->source, job->entry);
        break;
    case Outcome::notNeeded:
    // Neither outcome leaves a mark: a cancelled copy can be asked for again.
    case Outcome::cancelled:
        break;
    case Outcome::unusable:
        // An unusable source is blocked for every display size while its modification time stays
        // the same.
        unusableSources.insert(key);
        [[fallthrough]];
    case Outcome::failed:
        failedEntries.insert(name);
        trace(QStringLiteral("Display copy failed for ") + sourceName + QStringLiteral(": ") + outcome.error
              + QStringLiteral("; the original plays"));
        Q_EMIT copyFailed(job->source, outcome.error);
        break;
    }
}

void DisplayCopyCache::cancelAll()
{
    pending.clear();
    // Only jobs already handed to the pool are flagged; the transcoder reads the flag.
    for (const auto &job : std::as_const(jobs))
        job->cancelled = true;
}

void DisplayCopyCache::waitForCopies()
{
    // Only the worker is waited for: the finish calls it posted run later on the event loop, so
    // isBusy can still be true after this returns.
    workers->waitForDone();
}

bool DisplayCopyCache::isBusy() const
{
    // True from the first request of a turn until finish has run for every job.
    return !pending.isEmpty() || !busyEntries.isEmpty();
}

} // namespace orvella
