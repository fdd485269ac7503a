#pragma once

#include "config/Enumerations.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsPane.h"

class QComboBox;
class QPushButton;

namespace orvella {

class ElidedLabel;
class LabeledSegmentedPicker;
class LabeledSliderRow;
class SettingsCaption;

// The default playlist: the video playing now, the video folder, how and when
// videos switch and how they fill the screen. Every change is saved at once,
// each step of a slider drag too.
class PlaylistSettingsView : public SettingsPane
{
    Q_OBJECT
public:
    explicit PlaylistSettingsView(const SettingsContext &context, QWidget *parent = nullptr);

    // The controls, for tests.
    QComboBox *videoPicker() const { return picker; }
    QPushButton *nextVideoButton() const { return nextButton; }
    SettingsCaption *noVideosCaption() const { return emptyCaption; }
    ElidedLabel *folderLabel() const { return folder; }
    QPushButton *chooseFolderButton() const { return chooseButton; }
    QPushButton *createFolderButton() const { return createButton; }
    SettingsCaption *countCaption() const { return count; }
    LabeledSegmentedPicker *orderPicker() const { return order; }
    SettingsCaption *orderCaption() const { return orderDescription; }
    LabeledSegmentedPicker *switchPicker() const { return switchRule; }
    LabeledSliderRow *intervalRow() const { return interval; }
    LabeledSegmentedPicker *fillStylePicker() const { return fillStyle; }
    LabeledSliderRow *startOffsetRow() const { return startOffset; }

    // "0 videos found (.mp4, .mov, .m4v)", "1 video found ...", ...
    static QString countText(int videoCount);
    static QString orderDescriptionText(PlaybackOrderPattern pattern);

private:
    void refresh();

    SettingsContext context;
    QWidget *pickerRow;
    QComboBox *picker;
    QPushButton *nextButton;
    SettingsCaption *emptyCaption;
    ElidedLabel *folder;
    QPushButton *chooseButton;
    QPushButton *createButton;
    SettingsCaption *count;
    LabeledSegmentedPicker *order;
    SettingsCaption *orderDescription;
    LabeledSegmentedPicker *switchRule;
    LabeledSliderRow *interval;
    LabeledSegmentedPicker *fillStyle;
    LabeledSliderRow *startOffset;
};

} // namespace orvella
