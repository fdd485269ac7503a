#pragma once

#include "config/CopyProgress.h"

#include <QObject>
#include <QStringList>

#include <atomic>

class QThreadPool;

namespace orvella {

// Copies video files into a folder on a worker thread, one after another,
// each under the first free name there (clip.mp4, then clip (2).mp4, ...).
// A file is written under a hidden temporary name in the folder and renamed
// only when complete, so the folder never shows a half-copied video.
class VideoCopier : public QObject
{
    Q_OBJECT
public:
    explicit VideoCopier(QObject *parent = nullptr);
    // Stops a running copy (its temporary file is removed) and waits.
    ~VideoCopier() override;

    // Returns at once; batches run in the order they were asked for.
    // `finished` follows each batch.
    void copy(const QStringList &sourcePaths, const QString &folder);
    bool isBusy() const { return batches.load() > 0; }

    // The first path in `folder` for `fileName` where nothing exists yet:
    // the name itself, else base + " (k)" + extension for k = 2, 3, ...
    static QString firstFreeDestination(const QString &folder, const QString &fileName);
    // The temporary name a copy is written under, hidden in the folder.
    static bool isTemporaryName(const QString &fileName);

    // Blocks until every batch asked for has finished (tests, quit).
    void waitForCopies();

    // Bytes between two progress reports of one file.
    static constexpr qint64 progressStep = qint64(8) * 1024 * 1024;

Q_SIGNALS:
    // On this object's thread, at the start of each file, every
    // progressStep bytes and at its end.
    void progress(const orvella::CopyProgress &progress);
    // On this object's thread: the destinations that were written.
    void finished(const QStringList &copied);

private:
    QStringList copyBatch(const QStringList &sourcePaths, const QString &folder);
    bool copyOne(const QString &source, const QString &temporary, const CopyProgress &start);

    QThreadPool *worker;
    std::atomic<int> batches{0};
    std::atomic<bool> stopping{false};
};

} // namespace orvella
