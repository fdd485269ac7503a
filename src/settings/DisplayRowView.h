#pragma once

#include "config/DisplayRowState.h"

#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;

namespace orvella {

class ElidedLabel;
class LabeledSegmentedPicker;
class LabeledSliderRow;

// One display in the Displays pane: a header that folds the row open and
// shut, showing the display's name, a summary of its look and playlist and
// its number of videos, and the controls that give it its own settings.
// The row only reports what the user chose; the pane makes the change.
class DisplayRowView : public QWidget
{
    Q_OBJECT
public:
    explicit DisplayRowView(const DisplayRowState &display, QWidget *parent = nullptr);

    // Shows a newer record of the same display; the row stays open or shut.
    void setDisplay(const DisplayRowState &display);
    const DisplayRowState &display() const { return row; }

    bool isExpanded() const { return expanded; }
    void setExpanded(bool expanded);

    // "Fill · In Order · Default playlist"
    static QString summaryText(const DisplayRowState &display);
    // "1 video", "0 videos"
    static QString videoCountText(int count);

    // The parts, for tests.
    QAbstractButton *header() const { return headerButton; }
    QLabel *summaryLabel() const { return summary; }
    QLabel *countLabel() const { return count; }
    QPushButton *resetButton() const { return reset; }
    LabeledSegmentedPicker *fillStylePicker() const { return fillStyle; }
    LabeledSegmentedPicker *orderPicker() const { return order; }
    QCheckBox *customFolderSwitch() const { return customFolder; }
    QWidget *customFolderBox() const { return folderBox; }
    ElidedLabel *folderLabel() const { return folder; }
    QPushButton *chooseFolderButton() const { return chooseButton; }
    LabeledSegmentedPicker *switchPicker() const { return switchRule; }
    LabeledSliderRow *intervalRow() const { return interval; }
    LabeledSliderRow *startOffsetRow() const { return startOffset; }

Q_SIGNALS:
    void renderPatternChosen(orvella::VideoRenderPattern pattern);
    void orderPatternChosen(orvella::PlaybackOrderPattern pattern);
    void customFolderToggled(bool customFolder);
    void resetRequested();
    void chooseFolderRequested();
    void rotateOnVideoEndChosen(bool onVideoEnd);
    void intervalMinutesChanged(double minutes);
    void startOffsetPercentChanged(double percent);

private:
    void refresh();

    DisplayRowState row;
    bool expanded = false;
    QAbstractButton *headerButton;
    QLabel *chevron;
    QLabel *name;
    QLabel *summary;
    QLabel *count;
    QWidget *details;
    QWidget *resetRow;
    QPushButton *reset;
    LabeledSegmentedPicker *fillStyle;
    LabeledSegmentedPicker *order;
    QCheckBox *customFolder;
    QWidget *folderBox;
    ElidedLabel *folder;
    QPushButton *chooseButton;
    LabeledSegmentedPicker *switchRule;
    LabeledSliderRow *interval;
    LabeledSliderRow *startOffset;
};

} // namespace orvella
