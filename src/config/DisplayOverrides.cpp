/*
 * Static helpers that edit one display's entry in config.perScreen, looked up by screen key, each
 * meant to run inside one ConfigStore::update mutation. Most of them go through ensureEntry, so a
 * display without an entry first gets a copy of the settings it was showing. Setters of folder and
 * timing fields pass true: with customizesFolder off, effectiveScreenConfig replaces those fields
 * with the defaults.
 */
#include "config/DisplayOverrides.h"

namespace orvella {

ScreenConfig &DisplayOverrides::ensureEntry(PlaylistConfig &config, const QString &key, bool customizesFolder)
{
    auto found = config.perScreen.find(key);
    if (found == config.perScreen.end()) {
        // Copying the effective settings means a new entry changes nothing on screen, its position
        // included.
        ScreenConfig entry = config.effectiveScreenConfig(key);
        entry.customizesFolder = customizesFolder;
        found = config.perScreen.insert(key, entry);
    } else if (customizesFolder) {
        // Passing false never clears the flag; only setCustomFolder does.
        found->customizesFolder = true;
    }
    return *found;
}

void DisplayOverrides::setRenderPattern(PlaylistConfig &config, const QString &key, VideoRenderPattern pattern)
{
    ensureEntry(config, key, false).renderPattern = pattern;
}

void DisplayOverrides::setOrderPattern(PlaylistConfig &config, const QString &key, PlaybackOrderPattern pattern)
{
    ScreenConfig &entry = ensureEntry(config, key, false);
    entry.orderPattern = pattern;
    // A new order starts over at the first video, as if it had never advanced.
    entry.currentIndex = 0;
    entry.lastAdvanced = distantPast();
}

void DisplayOverrides::setCustomFolder(PlaylistConfig &config, const QString &key, bool customizes)
{
    if (customizes) {
        ensureEntry(config, key, true);
        return;
    }
    const auto found = config.perScreen.find(key);
    if (found == config.perScreen.end())
        return;
    found->customizesFolder = false;
    found->currentIndex = 0;
    found->lastAdvanced = distantPast();
    // Once the flag is off, an entry whose patterns match the defaults adds nothing, so it is
    // removed along with its position.
    if (found->renderPattern == config.renderPattern && found->orderPattern == config.orderPattern)
        config.perScreen.erase(found);
}

void DisplayOverrides::resetToDefault(PlaylistConfig &config, const QString &key)
{
    // Removing a key that has no entry does nothing.
    config.perScreen.remove(key);
}

void DisplayOverrides::setFolderPath(PlaylistConfig &config, const QString &key, const QString &folderPath)
{
    ensureEntry(config, key, true).folderPath = folderPath;
}

void DisplayOverrides::setRotateOnVideoEnd(PlaylistConfig &config, const QString &key, bool onVideoEnd)
{
    ensureEntry(config, key, true).rotateOnVideoEnd = onVideoEnd;
}

void DisplayOverrides::setIntervalMinutes(PlaylistConfig &config, const QString &key, double minutes)
{
    // Stored in seconds: 2.5 minutes is stored as 150.
    ensureEntry(config, key, true).intervalSeconds = minutes * 60.0;
}

void DisplayOverrides::setStartOffsetPercent(PlaylistConfig &config, const QString &key, double percent)
{
    ensureEntry(config, key, true).startOffsetPercent = percent;
}

} // namespace orvella
