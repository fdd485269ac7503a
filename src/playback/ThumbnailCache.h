#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

class QThreadPool;

namespace orvella {

class Paths;

// Makes the small stills of the video library and keeps them as JPEG files
// in "Orvella/ThumbnailCache", named after the video's file name and
// modification time, so that a later launch reads them back without decoding
// video. At most four generations are in flight; the rest wait in arrival
// order. Also loads a video's duration from its container.
class ThumbnailCache : public QObject
{
    Q_OBJECT
public:
    // Starts one generation and returns at once.
    using Job = std::function<void()>;
    using ImageCompletion = std::function<void(std::optional<QImage> image)>;
    using DurationCompletion = std::function<void(std::optional<double> seconds)>;

    static constexpr int maxJobsInFlight = 4;
    // The width the library asks for.
    static constexpr int libraryWidth = 320;

    explicit ThumbnailCache(Paths &paths, QObject *parent = nullptr);
    // Drops the waiting jobs and waits for the running ones; their
    // completions are not delivered.
    ~ThumbnailCache() override;

    // The cache folder, created on first use.
    QString cacheDirectory() const;
    // The cache folder + cacheKey(videoPath) + ".jpg".
    QString cacheFilePath(const QString &videoPath) const;
    // The file name with spaces as "_", "-", and the modification time in
    // whole seconds since 1970 (0 when it cannot be read).
    static QString cacheKey(const QString &videoPath);
    // Where the still is taken: half the duration, at most one second in;
    // the start when the duration is unknown.
    static double frameTime(std::optional<double> durationSeconds);

    // Main thread. Queues the job and starts what the limit allows.
    void enqueue(Job job);
    // Run as a job: makes the still at frameTime(), at most `maxWidth` wide,
    // writes it to `filePath` as JPEG (quality 80) and hands it to the
    // completion exactly once, on the main thread; nothing when the video
    // cannot be read. Then the job is finished and the next one starts.
    void generateThumbnail(const QString &videoPath, const QString &filePath, int maxWidth,
                           ImageCompletion completion);
    // The duration the container states, to the completion on the main thread.
    void loadDuration(const QString &videoPath, DurationCompletion completion);

    // A job's generation is over: the next waiting job starts (on the calling
    // thread). generateThumbnail() calls this itself.
    void finishJob();

    int activeJobCount() const;
    int pendingJobCount() const;
    // Blocks until no generation and no duration load runs (tests, benchmarks).
    void waitForWork();

private:
    void startJobs();
    template <typename Value>
    void deliver(std::function<void(Value)> completion, Value value);

    Paths &paths;
    mutable QString directory;
    QThreadPool *generators;
    QThreadPool *durations;
    mutable QMutex queue;
    std::deque<Job> pendingJobs;
    int activeJobs = 0;
    bool closing = false;
};

} // namespace orvella
