/*
 * Keeps one HEVC copy of each source video on disk and makes it in the background when it is
 * missing. On a miss, ensureHEVC lists an Export job and queues it on a one-thread pool. The
 * worker transcodes into a unique staging file and renames it to the entry, and finishExport posts
 * the completion to the object's thread. cancelAll only raises the cancelled flag that the
 * transcoder and the worker read.
 */
#include "playback/HEVCCache.h"

#include "media/HEVCTranscoder.h"
#include "platform/Paths.h"
#include "platform/Trace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QUuid>

namespace orvella {

namespace {
const QString stagingSuffix = QStringLiteral(".partial");
}

struct HEVCCache::Export
{
    QString source;
    QString entry;
    QString staging;
    Completion completion;
    std::atomic<bool> cancelled{false};
};

HEVCCache::HEVCCache(Paths &paths, QObject *parent)
    : QObject(parent)
    , paths(paths)
    , workers(new QThreadPool(this))
{
    // x265 uses every core by itself; running exports one after another keeps
    // the machine usable while the wallpaper plays.
    workers->setMaxThreadCount(1);
}

HEVCCache::~HEVCCache()
{
    // Waiting after cancelling keeps the worker from using this object after it is gone.
    cancelAll();
    workers->waitForDone();
}

QString HEVCCache::cacheDirectory() const
{
    if (directory.isEmpty()) {
        directory = QDir::cleanPath(paths.appDataDir() + QStringLiteral("/HEVCCache"));
        QDir().mkpath(directory);
        // Staging files left by a process that ended mid-export are never finished.
        QDir folder(directory);
        // The pattern matches only dot-prefixed names ending in the staging suffix, the form
        // ensureHEVC gives staging files, so finished entries survive.
        const QStringList leftovers = folder.entryList({QStringLiteral(".*") + stagingSuffix},
                                                       QDir::Files | QDir::Hidden);
        for (const QString &name : leftovers)
            folder.remove(name);
    }
    return directory;
}

QString HEVCCache::entryName(const QString &videoPath)
{
    const QFileInfo info(videoPath);
    // A missing source or an invalid time gives 0, so "My Clip.mp4" becomes "My_Clip.mp4-0.mov"; a
    // changed modification time gives a new name.
    qint64 modified = 0;
    if (info.exists()) {
        const QDateTime time = info.lastModified();
        if (time.isValid())
            modified = time.toSecsSinceEpoch();
    }
    QString name = info.fileName();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name + QLatin1Char('-') + QString::number(modified) + QStringLiteral(".mov");
}

void HEVCCache::ensureHEVC(const QString &videoPath, Completion completion)
{
    const QString sourceName = QFileInfo(videoPath).fileName();
    const QString entry = cacheDirectory() + QLatin1Char('/') + entryName(videoPath);
    // On a hit the completion runs synchronously, inside this call.
    if (QFileInfo::exists(entry)) {
        trace(QStringLiteral("HEVC cache hit for ") + sourceName + QStringLiteral(" -> ")
              + QFileInfo(entry).fileName());
        completion(entry);
        return;
    }
    trace(QStringLiteral("HEVC cache miss, starting export for ") + sourceName);
    if (!QFileInfo(videoPath).isReadable()) {
        trace(QStringLiteral("could not create HEVC export session for ") + sourceName);
        completion(std::nullopt);
        return;
    }

    // The random id gives each export its own staging file, so two exports of one source never
    // write the same file.
    auto job = std::make_shared<Export>();
    job->source = videoPath;
    job->entry = entry;
    // Hidden and with its own suffix, so no name test can mistake it for an entry.
    job->staging = cacheDirectory() + QStringLiteral("/.") + QFileInfo(entry).fileName() + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::Id128) + stagingSuffix;
    job->completion = std::move(completion);
    {
        QMutexLocker locker(&exportsLock);
        activeExports.append(job);
    }
    workers->start([this, job] {
        const HEVCTranscoder::Result result = HEVCTranscoder::transcode(job->source, job->staging, job->cancelled);
        // A transcode that reports success is still discarded once cancellation has come in.
        bool completed = result.completed && !job->cancelled;
        QString error = result.error;
        // QFile::rename does not replace an existing file, so a second finisher of the same entry
        // ends up here.
        if (completed && !QFile::rename(job->staging, job->entry)) {
            // Another export of the same source finished first: its entry serves.
            completed = QFileInfo::exists(job->entry);
            if (!completed)
                error = QStringLiteral("could not move the finished movie into place");
        }
        // After a successful rename this removes nothing; otherwise it deletes the partial output.
        QFile::remove(job->staging);
        if (!completed && error.isEmpty())
            error = QStringLiteral("cancelled");
        finishExport(job, completed, error);
    });
}

void HEVCCache::finishExport(const std::shared_ptr<Export> &job, bool completed, const QString &error)
{
    const QString sourceName = QFileInfo(job->source).fileName();
    // 3 is the status of a completed export, 4 of a failed one, 5 of a cancelled one.
    const int status = completed ? 3 : (job->cancelled ? 5 : 4);
    trace(QStringLiteral("HEVC export finished for ") + sourceName + QStringLiteral(", status=")
          + QString::number(status));
    std::optional<QString> result;
    if (completed)
        result = job->entry;
    else
        trace(QStringLiteral("HEVC export failed for ") + sourceName + QStringLiteral(": ") + error);

    QPointer<HEVCCache> self(this);
    // Queued to this object's thread because finishExport runs on the worker. The job leaves
    // activeExports only after its completion, so activeExportCount still counts it during the
    // callback.
    QMetaObject::invokeMethod(this, [self, job, result] {
        job->completion(result);
        if (!self)
            return;
        QMutexLocker locker(&self->exportsLock);
        self->activeExports.removeAll(job);
    }, Qt::QueuedConnection);
}

void HEVCCache::cancelAll()
{
    QMutexLocker locker(&exportsLock);
    // This also flags jobs still waiting behind the single worker; every flagged run ends without
    // an entry.
    for (const auto &job : std::as_const(activeExports))
        job->cancelled = true;
}

void HEVCCache::waitForExports()
{
    workers->waitForDone();
}

int HEVCCache::activeExportCount() const
{
    QMutexLocker locker(&exportsLock);
    return int(activeExports.size());
}

} // namespace orvella
