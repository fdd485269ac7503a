#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/Display.h"

#include <functional>
#include <optional>
#include <utility>

class QThreadPool;

namespace orvella {

class Clock;
class DesktopPicture;
class Displays;
class Paths;

// Keeps the desktop picture of every display in step with the video on the
// main display: a still ("poster") of the video at 1 s, with the user's own
// pictures remembered once per display so that they can be put back.
// Posters are made on a worker thread; applying, the state file and the
// poster folder are only touched on the thread this object lives on (main).
class PosterSync : public QObject
{
    Q_OBJECT
public:
    PosterSync(Displays &displays, DesktopPicture &desktopPicture, Paths &paths, Clock &clock,
               QObject *parent = nullptr);
    ~PosterSync() override;

    // Returns at once: makes the poster in the background, then applies it
    // to every display on this object's thread.
    void sync(const QString &videoPath);

    // Puts back every remembered original that still exists and forgets the
    // remembered ones. True if at least one display got its picture back;
    // their names go to `restoredDisplays` when given.
    bool restoreOriginals(QStringList *restoredDisplays = nullptr);
    // The same without holding this thread: the remembered originals are
    // taken here, put back on a worker (each desktop's tool may take its
    // time), and `completion` runs on this object's thread with the answer.
    // The desktop picture backends keep no state between calls, so a worker
    // may call them.
    void restoreOriginalsInBackground(std::function<void(bool restored)> completion);

    // The desktop picture status texts the settings show: while the sync is
    // on or off, and after a restore.
    static QString statusText(bool posterSyncEnabled);
    static QString restoreStatusText(bool restored);

    QString posterCacheDirectory() const;
    QString stateFilePath() const;

    // Steps of sync(), public so that callers and tests can drive them directly.
    std::optional<QString> generatePoster(const QString &videoPath);
    void applyPoster(const QString &posterPath);
    void backupOriginalsIfNeeded();
    void prunePosters(const QString &keeping);
    // The state maps a screen key to the original path of a display with one
    // picture; a display with several places (DesktopPicture::PictureSet)
    // has one entry per place, "<screen key>:<place>".
    QHash<QString, QString> loadState() const;
    void saveState(const QHash<QString, QString> &state) const;
    static QString stateKey(const QString &screenKey, const QString &place);
    static std::pair<QString, QString> splitStateKey(const QString &key);

    // Blocks until every poster that was started has been made (tests, quit).
    void waitForPosters();

Q_SIGNALS:
    // After each sync() finished on this object's thread: `posterPath` is
    // empty when no poster could be made.
    void syncFinished(const QString &posterPath);

private:
    using Originals = QList<std::pair<Display, QMap<QString, QString>>>;
    // The remembered originals of each connected display that still exist;
    // the state is forgotten.
    Originals takeOriginals();
    bool putBack(const Originals &originals, QStringList *restoredDisplays);

    Displays &displays;
    DesktopPicture &desktopPicture;
    Paths &paths;
    Clock &clock;
    QThreadPool *workers;
    mutable QString cacheDirectory;
};

} // namespace orvella
