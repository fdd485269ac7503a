#pragma once

#include "config/BreakReminderConfig.h"
#include "config/Enumerations.h"
#include "config/ScreenConfig.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

namespace orvella {

// The file name extensions of playable videos, lower case.
const QStringList &videoExtensions();

// The whole persisted configuration: the default playlist, the per-display
// overrides, the sync switches, the break settings and the appearance modes.
struct PlaylistConfig
{
    QString folderPath;
    double intervalSeconds = 300;
    qint64 currentIndex = 0;
    QDateTime lastAdvanced = distantPast();
    bool lockScreenEnabled = false;
    bool posterSyncEnabled = true;
    double startOffsetPercent = 0;
    bool rotateOnVideoEnd = false;
    VideoRenderPattern renderPattern = VideoRenderPattern::fill;
    PlaybackOrderPattern orderPattern = PlaybackOrderPattern::fromStart;
    QMap<QString, ScreenConfig> perScreen;
    BreakReminderConfig breakReminder;
    AppAppearance appearanceMode = AppAppearance::system;
    AppAppearance wallpaperAppearanceMode = AppAppearance::system;

    // The default configuration ("default" is a keyword here). Built once.
    static const PlaylistConfig &defaultConfig();

    // The settings that apply to the display with this screen key.
    ScreenConfig effectiveScreenConfig(const QString &screenKey) const;

    friend bool operator==(const PlaylistConfig &, const PlaylistConfig &) = default;
};

} // namespace orvella
