#pragma once

#include "config/Enumerations.h"

#include <QMetaType>
#include <QString>

namespace orvella {

// One row of the displays settings: a connected display and the settings
// that apply to it.
struct DisplayRowState
{
    QString id;   // the screen key
    QString name; // the name shown to the user
    bool isCustomFolder = false; // its own entry overrides the folder
    bool hasOverride = false;    // it has an entry of its own at all
    // The effective settings of the display.
    QString folderPath;
    double intervalMinutes = 0;
    bool rotateOnVideoEnd = false;
    double startOffsetPercent = 0;
    VideoRenderPattern renderPattern = VideoRenderPattern::fill;
    PlaybackOrderPattern orderPattern = PlaybackOrderPattern::fromStart;
    int videoCount = 0; // videos in the effective folder

    friend bool operator==(const DisplayRowState &, const DisplayRowState &) = default;
};

} // namespace orvella

Q_DECLARE_METATYPE(orvella::DisplayRowState)
