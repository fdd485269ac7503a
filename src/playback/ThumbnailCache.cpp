#include "playback/ThumbnailCache.h"

#include "media/VideoFrames.h"
#include "platform/Paths.h"
#include "platform/Trace.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QMutexLocker>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace orvella {

namespace {

// JPEG at quality 80, written whole or not at all, so that the library never
// reads a half-written still.
void writeJpeg(const QImage &image, const QString &filePath)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    if (!writer.write(image) || data.isEmpty())
        return;
    QSaveFile file(filePath);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size())
        file.commit();
}

} // namespace

ThumbnailCache::ThumbnailCache(Paths &paths, QObject *parent)
    : QObject(parent)
    , paths(paths)
    , generators(new QThreadPool(this))
    , durations(new QThreadPool(this))
{
    // Four may be in flight; more threads than cores would only share them.
    generators->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, maxJobsInFlight));
    // Reading a header is quick: one thread keeps up, and leaves the other
    // core to the main thread and the generations.
    durations->setMaxThreadCount(1);
}

ThumbnailCache::~ThumbnailCache()
{
    {
        QMutexLocker lock(&queue);
        closing = true;
        pendingJobs.clear();
    }
    generators->waitForDone();
    durations->waitForDone();
}

QString ThumbnailCache::cacheDirectory() const
{
    if (directory.isEmpty()) {
        directory = QDir(paths.appDataDir()).filePath(QStringLiteral("ThumbnailCache"));
        QDir().mkpath(directory);
    }
    return directory;
}

QString ThumbnailCache::cacheFilePath(const QString &videoPath) const
{
    return QDir(cacheDirectory()).filePath(cacheKey(videoPath) + QStringLiteral(".jpg"));
}

QString ThumbnailCache::cacheKey(const QString &videoPath)
{
    const QFileInfo file(videoPath);
    const QDateTime modified = file.exists() ? file.lastModified() : QDateTime();
    const qint64 seconds = modified.isValid() ? modified.toSecsSinceEpoch() : 0;
    return file.fileName().replace(QLatin1Char(' '), QLatin1Char('_')) + QLatin1Char('-') + QString::number(seconds);
}

double ThumbnailCache::frameTime(std::optional<double> durationSeconds)
{
    if (!durationSeconds || !std::isfinite(*durationSeconds))
        return 0.0;
    return std::clamp(*durationSeconds * 0.5, 0.0, 1.0);
}

void ThumbnailCache::enqueue(Job job)
{
    {
        QMutexLocker lock(&queue);
        pendingJobs.push_back(std::move(job));
    }
    startJobs();
}

void ThumbnailCache::startJobs()
{
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&queue);
            if (closing || activeJobs >= maxJobsInFlight || pendingJobs.empty())
                return;
            job = std::move(pendingJobs.front());
            pendingJobs.pop_front();
            ++activeJobs;
        }
        // Outside the lock: a job only starts work elsewhere and returns.
        if (job)
            job();
    }
}

void ThumbnailCache::finishJob()
{
    {
        QMutexLocker lock(&queue);
        if (activeJobs > 0)
            --activeJobs;
    }
    startJobs();
}

int ThumbnailCache::activeJobCount() const
{
    QMutexLocker lock(&queue);
    return activeJobs;
}

int ThumbnailCache::pendingJobCount() const
{
    QMutexLocker lock(&queue);
    return static_cast<int>(pendingJobs.size());
}

template <typename Value>
void ThumbnailCache::deliver(std::function<void(Value)> completion, Value value)
{
    // This object lives on the main thread: the completion runs there. Once
    // it is gone, the queued call is dropped with it.
    QMetaObject::invokeMethod(
        this,
        [completion = std::move(completion), value = std::move(value)]() mutable {
            if (completion)
                completion(std::move(value));
        },
        Qt::QueuedConnection);
}

void ThumbnailCache::generateThumbnail(const QString &videoPath, const QString &filePath, int maxWidth,
                                       ImageCompletion completion)
{
    generators->start([this, videoPath, filePath, maxWidth, completion = std::move(completion)]() mutable {
        const double seconds = frameTime(VideoFrames::containerDuration(videoPath));
        QString error;
        std::optional<QImage> image = VideoFrames::thumbnailAt(videoPath, seconds, maxWidth, &error);
        if (image) {
            // A still that cannot be stored is still shown; the next launch makes it again.
            writeJpeg(*image, filePath);
        } else {
            trace(QStringLiteral("thumbnail generation failed for ") + QFileInfo(videoPath).fileName()
                  + QStringLiteral(": ") + (error.isEmpty() ? QStringLiteral("unknown error") : error));
        }
        deliver(std::move(completion), std::move(image));
        finishJob();
    });
}

void ThumbnailCache::loadDuration(const QString &videoPath, DurationCompletion completion)
{
    durations->start([this, videoPath, completion = std::move(completion)]() mutable {
        std::optional<double> seconds = VideoFrames::containerDuration(videoPath);
        if (seconds && !std::isfinite(*seconds))
            seconds.reset();
        deliver(std::move(completion), seconds);
    });
}

void ThumbnailCache::waitForWork()
{
    // A finishing generation starts the next one before it ends, so the
    // pool is never seen empty while generations wait.
    do {
        generators->waitForDone();
        durations->waitForDone();
    } while (generators->activeThreadCount() > 0 || durations->activeThreadCount() > 0);
}

} // namespace orvella
