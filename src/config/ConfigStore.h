#pragma once

#include "config/PlaylistConfig.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvella {

// Keeps config.json and serialises every read and change of it. Holds no copy
// in memory: each read parses the file, each change re-reads, mutates and
// rewrites it atomically, so changes to different fields never overwrite
// each other.
class ConfigStore
{
public:
    // `folderPath` is the application's data folder; it is created if missing.
    explicit ConfigStore(const QString &folderPath);

    QString fileURL() const { return filePath; }

    // The current configuration; the defaults when the file is missing or unreadable.
    PlaylistConfig load() const;

    // Read, mutate and write as one step. The mutation must not call back into
    // the store. Write failures are traced and otherwise dropped.
    void update(const std::function<void(PlaylistConfig &)> &mutation);

    // Absolute paths of the video files directly in `folderPath`, hidden files
    // skipped, in Finder-like name order; empty if the folder cannot be listed.
    static QStringList listVideos(const QString &folderPath);

private:
    enum class ReadOutcome { missing, decoded, unreadable };
    PlaylistConfig read(ReadOutcome &outcome) const;
    void setAsideUnreadableDocument() const;
    void reportUnreadable(const QString &failure) const;

    QString filePath;
    mutable QMutex queue;
    // The failure last traced, guarded by `queue`.
    mutable QString lastReportedFailure;
};

} // namespace orvella
