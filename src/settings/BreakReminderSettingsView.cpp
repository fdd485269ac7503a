/*
 * Builds the break reminder pane from four sections, and each control writes one AppState field
 * and saves at once. A generic helper turns a pointer to an AppState setter into a slot that calls
 * it with the signal's value and then saves. refresh runs at construction and again on
 * breakReminderChanged. It copies the state back into the controls, shows or hides the slider rows
 * with their switch, and marks the swatch that matches the stored accent. Static helpers give the
 * preset colours, find the marked preset and format the long break length.
 */
#include "settings/BreakReminderSettingsView.h"

#include "breaks/AccentColor.h"
#include "config/AppState.h"
#include "settings/ColorSwatchButton.h"
#include "settings/ColorWell.h"
#include "settings/LabeledSegmentedPicker.h"
#include "settings/LabeledSliderRow.h"
#include "settings/SettingsCaption.h"
#include "settings/SettingsSection.h"
#include "settings/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <cmath>

namespace orvella {

BreakReminderSettingsView::BreakReminderSettingsView(const SettingsContext &settingsContext, QWidget *parent)
    : SettingsPane(parent)
    , context(settingsContext)
{
    AppState &state = context.state;
    // Each control writes its field and saves, also on every step of a drag.
    const auto saving = [this](auto setter) {
        return [this, setter](auto value) {
            (context.state.*setter)(value);
            context.state.save();
        };
    };

    auto *mini = new SettingsSection(tr("Mini Breaks"), QStringLiteral("eye"), SettingsSection::Tint::cyan, this);
    miniSwitch = new ToggleSwitch(tr("Enable Mini Breaks"), mini);
    miniInterval = new LabeledSliderRow(tr("Every"), 1, 60, 1, tr("%1 min"), mini);
    miniDuration = new LabeledSliderRow(tr("Break for"), 5, 60, 5, tr("%1 sec"), mini);
    mini->addWidget(miniSwitch);
    mini->addWidget(miniInterval);
    mini->addWidget(miniDuration);
    mini->addWidget(new SettingsCaption(tr("A short reminder to look away from the screen."), mini));
    connect(miniSwitch, &ToggleSwitch::toggled, this, saving(&AppState::setMiniBreakEnabled));
    connect(miniInterval, &LabeledSliderRow::valueChanged, this, saving(&AppState::setMiniBreakIntervalMinutes));
    connect(miniDuration, &LabeledSliderRow::valueChanged, this, saving(&AppState::setMiniBreakDurationSeconds));
    addWidget(mini);

    auto *longBreaks = new SettingsSection(tr("Long Breaks"), QStringLiteral("figure.walk.motion"),
                                           SettingsSection::Tint::orange, this);
    longSwitch = new ToggleSwitch(tr("Enable Long Breaks"), longBreaks);
    longInterval = new LabeledSliderRow(tr("Every"), 5, 120, 5, tr("%1 min"), longBreaks);
    longDuration = new LabeledSliderRow(tr("Break for"), 30, 900, 30, tr("%1 sec"), longBreaks);
    // Replaces the row's own text with longBreakDurationText, so a value of 300 reads as "5 min".
    longDuration->setValueFormatter(&BreakReminderSettingsView::longBreakDurationText);
    longBreaks->addWidget(longSwitch);
    longBreaks->addWidget(longInterval);
    longBreaks->addWidget(longDuration);
    // The tray menu is where a menu-bar item's menu is on this desktop.
    longBreaks->addWidget(new SettingsCaption(
        tr("A longer break to step away entirely. Skip, Pause, and Reset are in the tray menu."), longBreaks));
    connect(longSwitch, &ToggleSwitch::toggled, this, saving(&AppState::setLongBreakEnabled));
    connect(longInterval, &LabeledSliderRow::valueChanged, this, saving(&AppState::setLongBreakIntervalMinutes));
    connect(longDuration, &LabeledSliderRow::valueChanged, this, saving(&AppState::setLongBreakDurationSeconds));
    addWidget(longBreaks);

    auto *display = new SettingsSection(tr("Display"), QStringLiteral("rectangle.on.rectangle"),
                                        SettingsSection::Tint::indigo, this);
    allDisplays = new ToggleSwitch(tr("Show on all displays"), display);
    display->addWidget(allDisplays);
    display->addWidget(new SettingsCaption(
        tr("When off, the break overlay only appears on your main display instead of every connected screen."),
        display));
    connect(allDisplays, &ToggleSwitch::toggled, this, saving(&AppState::setShowOnAllDisplays));
    addWidget(display);

    auto *appearance = new SettingsSection(tr("Appearance"), QStringLiteral("paintpalette"),
                                           SettingsSection::Tint::pink, this);
    auto *accentRow = new QHBoxLayout;
    accentRow->setSpacing(10);
    auto *accentLabel = new QLabel(tr("Accent Color"), appearance);
    // Gets the same fixed width as the pickers' labels, so the swatch row lines up with the picker
    // below it.
    accentLabel->setFixedWidth(LabeledSegmentedPicker::labelWidth);
    accentRow->addWidget(accentLabel, 0, Qt::AlignVCenter);
    // One swatch per preset, in presetColors order, so an index into swatchButtons is the same
    // index markedPreset returns.
    for (const QString &preset : presetColors()) {
        auto *swatch = new ColorSwatchButton(colorFromHex(preset), preset, appearance);
        swatchButtons.append(swatch);
        accentRow->addWidget(swatch, 0, Qt::AlignVCenter);
        // Captures the preset text itself, so a click stores that exact upper-case string, and
        // markedPreset then finds it.
        connect(swatch, &ColorSwatchButton::clicked, this, [this, preset] { setAccent(preset); });
    }
    well = new ColorWell(appearance);
    accentRow->addWidget(well, 0, Qt::AlignVCenter);
    accentRow->addStretch(1);
    // The colour dialog may offer opacity; the accent is always opaque.
    connect(well, &ColorWell::colorChosen, this, [this](const QColor &color) { setAccent(hexFromColor(color)); });
    appearance->addLayout(accentRow);

    material = new LabeledSegmentedPicker(tr("Background"), appearance);
    material->addOption(tr("Regular"), OverlayMaterial::regular);
    material->addOption(tr("Thick"), OverlayMaterial::thick);
    material->addOption(tr("Ultra Thin"), OverlayMaterial::ultraThin);
    material->addOption(tr("Chrome"), OverlayMaterial::chrome);
    appearance->addWidget(material);
    appearance->addWidget(
        new SettingsCaption(tr("Customizes the color and background of the break overlay window."), appearance));
    // Saves the chosen material at once, like the other controls.
    connect(material, &LabeledSegmentedPicker::selectionChanged, this, [this](int value) {
        context.state.setOverlayMaterial(OverlayMaterial(value));
        context.state.save();
    });
    addWidget(appearance);

    connect(&state, &AppState::breakReminderChanged, this, &BreakReminderSettingsView::refresh);
    refresh();
}

const QStringList &BreakReminderSettingsView::presetColors()
{
    // Kept in upper case, because markedPreset upper-cases the stored text before searching this
    // list.
    static const QStringList presets{QStringLiteral("#0A84FF"), QStringLiteral("#FF453A"), QStringLiteral("#FF9F0A"),
                                     QStringLiteral("#30D158"), QStringLiteral("#BF5AF2"), QStringLiteral("#64D2FF")};
    return presets;
}

int BreakReminderSettingsView::markedPreset(const QString &accentColorHex)
{
    // "#0a84ff" becomes "#0A84FF" and gives index 0; a colour not in the list gives -1; the
    // qsizetype index is narrowed to int.
    return static_cast<int>(presetColors().indexOf(accentColorHex.toUpper()));
}

QString BreakReminderSettingsView::longBreakDurationText(double seconds)
{
    // 90 seconds gives trunc(1.5) = 1, so "1 min"; 900 gives "15 min"; 30 stays "30 sec".
    if (seconds >= 60)
        return tr("%1 min").arg(static_cast<long long>(std::trunc(seconds / 60)));
    return tr("%1 sec").arg(static_cast<long long>(std::trunc(seconds)));
}

void BreakReminderSettingsView::setAccent(const QString &hex)
{
    context.state.setAccentColorHex(hex);
    context.state.save();
}

void BreakReminderSettingsView::refresh()
{
    const AppState &state = context.state;
    {
        // Blocks toggled on the three switches, so setting them from the state does not save
        // again.
        const QSignalBlocker a(miniSwitch), b(longSwitch), c(allDisplays);
        miniSwitch->setChecked(state.miniBreakEnabled());
        longSwitch->setChecked(state.longBreakEnabled());
        allDisplays->setChecked(state.showOnAllDisplays());
    }
    // Hidden rows still get the stored value below, so they show the current setting when their
    // switch is turned on again.
    miniInterval->setVisible(state.miniBreakEnabled());
    miniDuration->setVisible(state.miniBreakEnabled());
    miniInterval->setValue(state.miniBreakIntervalMinutes());
    miniDuration->setValue(state.miniBreakDurationSeconds());
    longInterval->setVisible(state.longBreakEnabled());
    longDuration->setVisible(state.longBreakEnabled());
    longInterval->setValue(state.longBreakIntervalMinutes());
    longDuration->setValue(state.longBreakDurationSeconds());

    const int marked = markedPreset(state.accentColorHex());
    // Only the swatch at the marked index gets the ring; with -1, no swatch is marked.
    for (int i = 0; i < swatchButtons.size(); ++i)
        swatchButtons.at(i)->setMarked(i == marked);
    // A text that does not parse shows the fallback colour.
    well->setColor(colorFromHex(state.accentColorHex()));
    material->setSelection(state.overlayMaterial());
}

} // namespace orvella
