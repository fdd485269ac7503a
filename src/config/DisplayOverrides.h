#pragma once

#include "config/Enumerations.h"
#include "config/PlaylistConfig.h"

#include <QString>

namespace orvella {

// The per-display changes the Displays pane makes to `perScreen`. Each is a
// mutation for one ConfigStore::update(), so the read, the change and the
// write are one step. Changes that touch the look or the playlist of a
// display that had no entry first give it one, copied from what it showed.
class DisplayOverrides
{
public:
    // Gives the display an entry if it has none: a copy of its effective
    // settings, customizing the folder or not as `customizesFolder` says. An
    // existing entry only ever starts customizing the folder here, never stops.
    static ScreenConfig &ensureEntry(PlaylistConfig &config, const QString &key, bool customizesFolder);

    static void setRenderPattern(PlaylistConfig &config, const QString &key, VideoRenderPattern pattern);
    // The display restarts its order: index 0, never advanced.
    static void setOrderPattern(PlaylistConfig &config, const QString &key, PlaybackOrderPattern pattern);
    // On: the display gets its own folder (at first the default one).
    // Off: it shares the default folder again and restarts at index 0; an
    // entry that then differs in nothing from the defaults is removed.
    static void setCustomFolder(PlaylistConfig &config, const QString &key, bool customizes);
    static void resetToDefault(PlaylistConfig &config, const QString &key);
    static void setFolderPath(PlaylistConfig &config, const QString &key, const QString &folderPath);
    static void setRotateOnVideoEnd(PlaylistConfig &config, const QString &key, bool onVideoEnd);
    static void setIntervalMinutes(PlaylistConfig &config, const QString &key, double minutes);
    static void setStartOffsetPercent(PlaylistConfig &config, const QString &key, double percent);
};

} // namespace orvella
