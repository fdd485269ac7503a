/*
 * Restores the remembered desktop pictures and lock screen from state on disk, and answers one
 * line per thing restored. The remembered originals and both lock-screen state files are read
 * before the restore calls run, and the lines are built from those reads. Each restored display
 * lists its distinct original files, sorted. The lock-screen line names the still picture first,
 * or the aerial one if there is no still picture. When nothing was restored, a single "Nothing to
 * restore" line is answered instead.
 */
#include "sync/WallpaperRestore.h"

#include "config/ConfigStore.h"
#include "platform/PlatformServices.h"
#include "sync/LockScreenSync.h"
#include "sync/PosterSync.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvella {

namespace {

// Translates under the fixed "WallpaperRestore" context, so these free functions share one context
// without a QObject.
QString tr(const char *text)
{
    return QCoreApplication::translate("WallpaperRestore", text);
}

// Gives an empty string in every failing case: the file cannot be opened, the JSON is not an
// object, the member is missing, or the member is not a string. Callers cannot tell these cases
// apart.
QString stringMember(const QString &jsonFile, const QString &member)
{
    QFile file(jsonFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(member).toString();
}

} // namespace

QStringList WallpaperRestore::run(PlatformServices &services)
{
    QStringList lines;
    ConfigStore config(services.paths->appDataDir());

    PosterSync posters(*services.displays, *services.desktopPicture, *services.paths, *services.clock);
    const QHash<QString, QString> originals = posters.loadState();
    QStringList restoredDisplays;
    posters.restoreOriginals(&restoredDisplays);
    for (const Display &display : services.displays->displays()) {
        // Displays that restoreOriginals did not report by name get no line at all.
        if (!restoredDisplays.contains(display.name))
            continue;
        QStringList files;
        for (auto it = originals.cbegin(); it != originals.cend(); ++it) {
            if (PosterSync::splitStateKey(it.key()).first != display.key)
                continue;
            const QString file = it.value().isEmpty() ? tr("no picture") : it.value();
            // An empty stored value is listed as "no picture". A path is listed only if its file
            // still exists, and each label appears once. For example, "", "/a.jpg" and "/a.jpg"
            // with that file present sort to "/a.jpg, no picture".
            if ((it.value().isEmpty() || QFileInfo::exists(it.value())) && !files.contains(file))
                files.append(file);
        }
        files.sort();
        lines.append(tr("Restored the desktop picture of %1: %2").arg(display.name, files.join(QStringLiteral(", "))));
    }

    LockScreenSync lockScreen(*services.lockScreen, *services.processRunner, config, *services.paths, *services.clock);
    const QString aerial = stringMember(lockScreen.stateFilePath(), QStringLiteral("aerialPath"));
    const QString still = stringMember(lockScreen.stillPictureStateFilePath(), QStringLiteral("originalPicture"));
    if (lockScreen.restoreNow()) {
        // The still picture is named when both are known. If neither is known, the default-picture
        // wording is used.
        const QString what = !still.isEmpty() ? still : aerial;
        lines.append(what.isEmpty() ? tr("Restored the lock screen: its default picture")
                                    : tr("Restored the lock screen: %1").arg(what));
    }

    // The sync note is added only after at least one restore line, so "Nothing to restore" always
    // stands alone.
    if (lines.isEmpty())
        return {tr("Nothing to restore")};
    // A running Orvella with the sync on replaces the pictures again at the next video.
    if (!restoredDisplays.isEmpty() && config.load().posterSyncEnabled)
        lines.append(tr("Desktop picture sync is on: the next video change sets its picture again."));
    return lines;
}

} // namespace orvella
