#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThread>

#include <memory>
#include <optional>

class QThreadPool;

namespace orvella {

class Paths;

// Keeps copies of oversized videos at the size of the displays that show them,
// in "Orvella/DisplayCopies". A video with more than 1.5 times the pixels of
// its largest display is copied once, in the background, at idle CPU priority
// on one thread; the copy plays from the next time that video starts, never
// interrupting the one on screen. Copies are named after the source's file
// name, modification time and the display size, written under a hidden
// staging name and renamed only when complete, and removed once their source
// is gone or has changed. A copy that cannot be made leaves the original
// playing. Main thread only; the copies are made on its own worker.
class DisplayCopyCache : public QObject
{
    Q_OBJECT
public:
    static constexpr double oversizeFactor = 1.5;

    // `priority` is the worker's: idle, so that copies only ever use CPU time
    // nothing else wants (tests on a busy machine raise it).
    explicit DisplayCopyCache(Paths &paths, QThread::Priority priority = QThread::IdlePriority,
                              QObject *parent = nullptr);
    // Stops a copy in progress; its staging file goes with it.
    ~DisplayCopyCache() override;

    // The file to play for `videoPath` on displays of at most `displaySize`
    // device pixels: a finished copy that covers that size, else the video
    // itself. Without such a copy, one is asked for when the video turns out
    // to be oversized; the requests of one event-loop turn for the same video
    // make one copy, covering the largest of their sizes.
    QString fileToPlay(const QString &videoPath, const QSize &displaySize);

    // The picture size of a copy of a video of `video` pixels (as shown) for a
    // display of `display` pixels: the video shrunk until it just covers the
    // display, with even sides. Empty when the video is not oversized for it.
    static QSize copySize(const QSize &video, const QSize &display);
    // The file name of a copy: the source's file name with spaces as "_", "-",
    // its modification time in whole seconds since 1970, "-", the display size
    // as WxH, ".mp4".
    static QString entryName(const QString &videoPath, const QSize &displaySize);

    QString cacheDirectory() const;
    // Removes the copies whose source is gone or has changed since.
    void removeStaleCopies();
    // A copy that would not play: it goes, and is not made again in this run.
    // False when `copyPath` is not a copy in this cache.
    bool discard(const QString &copyPath);

    // Stops the copies under way; no entry is left by them.
    void cancelAll();
    // Blocks until the worker is idle (tests, quit).
    void waitForCopies();
    // A copy is asked for, queued or under way.
    bool isBusy() const;

Q_SIGNALS:
    void copyFinished(const QString &videoPath, const QString &copyPath);
    void copyFailed(const QString &videoPath, const QString &error);

private:
    struct Job;
    struct Outcome;
    void startPending();
    void finish(const std::shared_ptr<Job> &job, const Outcome &outcome);
    std::optional<QString> existingCopy(const QString &videoPath, qint64 modified, const QSize &displaySize) const;
    void removeLeftovers() const;

    Paths &paths;
    QThreadPool *workers;
    mutable QString directory;
    bool cleaned = false;

    // Requests of the current event-loop turn: source path -> size to cover.
    QHash<QString, QSize> pending;
    bool startScheduled = false;
    // Entries queued or under way, and the jobs themselves (for cancelling).
    QSet<QString> busyEntries;
    QList<std::shared_ptr<Job>> jobs;
    // What earlier jobs learnt, by source path and modification time: the
    // picture size as shown, and sources that cannot be copied at all.
    QHash<QString, QSize> shownSizes;
    QSet<QString> unusableSources;
    QSet<QString> failedEntries;
};

} // namespace orvella
