/*
 * Builds the shared defaults and resolves a display's settings from the default playlist and its
 * own entry in perScreen.
 */
#include "config/PlaylistConfig.h"

#include <QDir>

namespace orvella {

const QStringList &videoExtensions()
{
    // Built once on first use, in lower case to match the lowered suffixes that listVideos
    // compares.
    static const QStringList extensions{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v")};
    return extensions;
}

QDateTime distantPast()
{
    // Midnight of year 1, UTC.
    return QDateTime(QDate(1, 1, 1), QTime(0, 0, 0), Qt::UTC);
}

const PlaylistConfig &PlaylistConfig::defaultConfig()
{
    // Runs once, so the home path is read on the first call only.
    static const PlaylistConfig config = [] {
        PlaylistConfig c;
        c.folderPath = QDir::homePath() + QStringLiteral("/LiveWallpapers");
        return c;
    }();
    return config;
}

ScreenConfig PlaylistConfig::effectiveScreenConfig(const QString &screenKey) const
{
    const auto entry = perScreen.constFind(screenKey);
    // A display without an entry shows the default playlist, position included.
    if (entry == perScreen.constEnd()) {
        ScreenConfig resolved;
        resolved.folderPath = folderPath;
        resolved.intervalSeconds = intervalSeconds;
        resolved.currentIndex = currentIndex;
        resolved.lastAdvanced = lastAdvanced;
        resolved.rotateOnVideoEnd = rotateOnVideoEnd;
        resolved.startOffsetPercent = startOffsetPercent;
        resolved.renderPattern = renderPattern;
        resolved.orderPattern = orderPattern;
        resolved.customizesFolder = false;
        return resolved;
    }
    // A folder-customizing entry is used as it is.
    if (entry->customizesFolder)
        return *entry;

    // The entry keeps its own position and patterns on the default folder and timing.
    ScreenConfig resolved = *entry;
    // From the defaults: folder, interval, rotation and start offset. From the entry: index,
    // lastAdvanced and both patterns.
    resolved.folderPath = folderPath;
    resolved.intervalSeconds = intervalSeconds;
    resolved.rotateOnVideoEnd = rotateOnVideoEnd;
    resolved.startOffsetPercent = startOffsetPercent;
    resolved.customizesFolder = false;
    return resolved;
}

} // namespace orvella
