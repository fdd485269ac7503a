/*
 * Maps the playback enums and the two flags to translated labels, all under the "PlaybackLabels"
 * translation context, and fills segmented pickers with those labels. The render and order pickers
 * take their options from the EnumTable case lists, each stored with its enum value. The switch
 * picker gets the fixed values 0 and 1.
 */
#include "settings/PlaybackLabels.h"

#include "settings/LabeledSegmentedPicker.h"

#include <QCoreApplication>

namespace orvella {

QString PlaybackLabels::renderLabel(VideoRenderPattern pattern)
{
    switch (pattern) {
    case VideoRenderPattern::fill: return QCoreApplication::translate("PlaybackLabels", "Fill");
    case VideoRenderPattern::fit: return QCoreApplication::translate("PlaybackLabels", "Fit");
    case VideoRenderPattern::stretch: return QCoreApplication::translate("PlaybackLabels", "Stretch");
    }
    // Reached only for a value outside the listed cases, which gives an empty label.
    return {};
}

QString PlaybackLabels::orderLabel(PlaybackOrderPattern pattern)
{
    switch (pattern) {
    case PlaybackOrderPattern::fromStart: return QCoreApplication::translate("PlaybackLabels", "In Order");
    case PlaybackOrderPattern::fromEnd: return QCoreApplication::translate("PlaybackLabels", "Reverse");
    case PlaybackOrderPattern::random: return QCoreApplication::translate("PlaybackLabels", "Shuffle");
    case PlaybackOrderPattern::static_: return QCoreApplication::translate("PlaybackLabels", "Pinned");
    }
    return {};
}

QString PlaybackLabels::switchLabel(bool onVideoEnd)
{
    return onVideoEnd ? QCoreApplication::translate("PlaybackLabels", "Video Ends")
                      : QCoreApplication::translate("PlaybackLabels", "On a Timer");
}

QString PlaybackLabels::folderLabel(bool customFolder)
{
    return customFolder ? QCoreApplication::translate("PlaybackLabels", "Custom folder")
                        : QCoreApplication::translate("PlaybackLabels", "Default playlist");
}

void PlaybackLabels::addRenderOptions(LabeledSegmentedPicker &picker)
{
    // Options follow the order of EnumTable's cases, and each stores its enum as the picker value,
    // so a selection can be cast straight back to the enum. The raw string of each case is not
    // used.
    for (const auto &[pattern, raw] : EnumTable<VideoRenderPattern>::cases) {
        Q_UNUSED(raw);
        picker.addOption(renderLabel(pattern), pattern);
    }
}

void PlaybackLabels::addOrderOptions(LabeledSegmentedPicker &picker)
{
    for (const auto &[pattern, raw] : EnumTable<PlaybackOrderPattern>::cases) {
        Q_UNUSED(raw);
        picker.addOption(orderLabel(pattern), pattern);
    }
}

void PlaybackLabels::addSwitchOptions(LabeledSegmentedPicker &picker)
{
    // Timer is 0 and Video Ends is 1. PlaylistSettingsView reads any non-zero selection as "rotate
    // on video end".
    picker.addOption(switchLabel(false), 0);
    picker.addOption(switchLabel(true), 1);
}

} // namespace orvella
