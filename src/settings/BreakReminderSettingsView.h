#pragma once

#include "settings/SettingsContext.h"
#include "settings/SettingsPane.h"

#include <QList>
#include <QStringList>

namespace orvella {

class ColorSwatchButton;
class ColorWell;
class LabeledSegmentedPicker;
class LabeledSliderRow;
class ToggleSwitch;

// The break settings: whether mini and long breaks come, how often and for
// how long, on which displays, and the overlay's accent colour and
// background. Every change is saved at once (each slider step too); the
// break controller reads it at its next tick, so the next break has it.
class BreakReminderSettingsView : public SettingsPane
{
    Q_OBJECT
public:
    explicit BreakReminderSettingsView(const SettingsContext &context, QWidget *parent = nullptr);

    // The preset accent colours, in the order shown.
    static const QStringList &presetColors();
    // The preset the stored text names, compared in upper case; -1 when none.
    static int markedPreset(const QString &accentColorHex);
    // 30 sec below a minute, else whole minutes: 1 min for 60 and 90 seconds.
    static QString longBreakDurationText(double seconds);

    // The controls, for tests.
    ToggleSwitch *miniBreakSwitch() const { return miniSwitch; }
    LabeledSliderRow *miniIntervalRow() const { return miniInterval; }
    LabeledSliderRow *miniDurationRow() const { return miniDuration; }
    ToggleSwitch *longBreakSwitch() const { return longSwitch; }
    LabeledSliderRow *longIntervalRow() const { return longInterval; }
    LabeledSliderRow *longDurationRow() const { return longDuration; }
    ToggleSwitch *allDisplaysSwitch() const { return allDisplays; }
    const QList<ColorSwatchButton *> &swatches() const { return swatchButtons; }
    ColorWell *colorWell() const { return well; }
    LabeledSegmentedPicker *materialPicker() const { return material; }

private:
    void refresh();
    void setAccent(const QString &hex);

    SettingsContext context;
    ToggleSwitch *miniSwitch;
    LabeledSliderRow *miniInterval;
    LabeledSliderRow *miniDuration;
    ToggleSwitch *longSwitch;
    LabeledSliderRow *longInterval;
    LabeledSliderRow *longDuration;
    ToggleSwitch *allDisplays;
    QList<ColorSwatchButton *> swatchButtons;
    ColorWell *well;
    LabeledSegmentedPicker *material;
};

} // namespace orvella
