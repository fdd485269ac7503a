#pragma once

#include "config/Enumerations.h"

#include <QString>

namespace orvella {

class LabeledSegmentedPicker;

// The words the Playlist and Displays panes use for the playback choices.
class PlaybackLabels
{
public:
    static QString renderLabel(VideoRenderPattern pattern);
    static QString orderLabel(PlaybackOrderPattern pattern);
    static QString switchLabel(bool onVideoEnd);
    static QString folderLabel(bool customFolder);

    // The options of each picker, in the order shown.
    static void addRenderOptions(LabeledSegmentedPicker &picker);
    static void addOrderOptions(LabeledSegmentedPicker &picker);
    // "On a Timer" (0) and "Video Ends" (1).
    static void addSwitchOptions(LabeledSegmentedPicker &picker);
};

} // namespace orvella
