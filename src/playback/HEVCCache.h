#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace orvella {

class Paths;

// Turns a source video into an HEVC QuickTime movie (hvc1) once and keeps it
// in "Orvella/HEVCCache", named after the source's file name and modification
// time, so the same video is never transcoded twice. An export writes to a
// hidden staging name and is renamed only when complete, so the existence
// check never mistakes unfinished output for an entry.
class HEVCCache : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<QString> hevcPath)>;

    explicit HEVCCache(Paths &paths, QObject *parent = nullptr);
    ~HEVCCache() override;

    // Call on the main thread. The completion runs exactly once, on the main
    // thread: at once for a hit, later after an export, with nothing when
    // the source cannot be transcoded.
    void ensureHEVC(const QString &videoPath, Completion completion);

    QString cacheDirectory() const;
    // The entry name for a source: file name with spaces as "_", "-", mtime, ".mov".
    static QString entryName(const QString &videoPath);

    // Stops running exports; their completions receive nothing and no entry is left.
    void cancelAll();
    // Blocks until every export that was started has finished (tests, quit).
    void waitForExports();
    int activeExportCount() const;

private:
    struct Export;
    void finishExport(const std::shared_ptr<Export> &job, bool completed, const QString &error);

    Paths &paths;
    QThreadPool *workers;
    mutable QString directory;
    mutable QMutex exportsLock;
    QList<std::shared_ptr<Export>> activeExports;
};

} // namespace orvella
