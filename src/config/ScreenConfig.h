#pragma once

#include "config/Enumerations.h"

#include <QDateTime>
#include <QString>

namespace orvella {

// The distant past (year 1, UTC): the lastAdvanced of a playlist that never advanced.
QDateTime distantPast();

// Settings of one display. With customizesFolder false only the position and
// the two patterns are the display's own; the rest follows the default playlist.
struct ScreenConfig
{
    QString folderPath;
    double intervalSeconds = 0;
    qint64 currentIndex = 0;
    QDateTime lastAdvanced = distantPast();
    bool rotateOnVideoEnd = false;
    double startOffsetPercent = 0;
    VideoRenderPattern renderPattern = VideoRenderPattern::fill;
    PlaybackOrderPattern orderPattern = PlaybackOrderPattern::fromStart;
    bool customizesFolder = true;

    friend bool operator==(const ScreenConfig &, const ScreenConfig &) = default;
};

} // namespace orvella
