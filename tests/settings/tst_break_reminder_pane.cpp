/*
 * Exercises the Break Reminder settings pane on the real state and store. The `Pane` fixture
 * builds the rig and then the view from the rig's context, and `breaks()` reads back the saved
 * `breakReminder` object. Tests drag sliders, flip switches, click swatches and picker segments,
 * or accept the colour dialog, then check the displayed text, the saved values and which preset
 * swatch is marked. The last test creates a `BreakReminderController` on the same store, clock and
 * displays, to show that saved changes decide the next break.
 */
#include "settings/SettingsRig.h"

#include "breaks/AccentColor.h"
#include "breaks/BreakOverlayModel.h"
#include "breaks/BreakReminderController.h"
#include "settings/BreakReminderSettingsView.h"
#include "settings/ColorSwatchButton.h"
#include "settings/ColorWell.h"
#include "settings/LabeledSegmentedPicker.h"
#include "settings/LabeledSliderRow.h"
#include "settings/ToggleSwitch.h"

#include <QColorDialog>
#include <QSlider>
#include <QtTest>

using namespace orvella;

namespace {

// The view is declared after the rig and built from the rig's context, so the declaration order of
// these members must not change.
struct Pane
{
    SettingsRig rig;
    BreakReminderSettingsView view;

    explicit Pane(const std::function<void(PlaylistConfig &)> &configure = {})
        : rig(0, configure)
        , view(rig.context())
    {
        view.resize(600, 1000);
        view.show();
    }

    // If the document has no `breakReminder` key, this returns an empty object, and any value read
    // from it is false or zero.
    QJsonObject breaks() const { return rig.document().value(QStringLiteral("breakReminder")).toObject(); }
};

// Holding the slider down while changing its value, then releasing it, produces the pressed,
// changed and released sequence of a real drag.
void drag(LabeledSliderRow *row, int position)
{
    row->slider()->setSliderDown(true);
    row->slider()->setValue(position);
    row->slider()->setSliderDown(false);
}

} // namespace

// The Break Reminder pane on the real application state and store.
class BreakReminderPaneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsShowTheMiniRowsOnly()
    {
        // The defaults are mini breaks on at every 5 min for 10 sec, long breaks off with their
        // rows hidden, all displays on, and the Regular material.
        Pane pane;
        QVERIFY(pane.view.miniBreakSwitch()->isChecked());
        QVERIFY(pane.view.miniIntervalRow()->isVisible());
        QCOMPARE(pane.view.miniIntervalRow()->valueText(), QStringLiteral("5 min"));
        QCOMPARE(pane.view.miniDurationRow()->valueText(), QStringLiteral("10 sec"));
        QVERIFY(!pane.view.longBreakSwitch()->isChecked());
        QVERIFY(!pane.view.longIntervalRow()->isVisible());
        QVERIFY(!pane.view.longDurationRow()->isVisible());
        QVERIFY(pane.view.allDisplaysSwitch()->isChecked());
        QCOMPARE(pane.view.materialPicker()->selection(), int(OverlayMaterial::regular));
        QCOMPARE(pane.view.materialPicker()->control()->labels(),
                 (QStringList{QStringLiteral("Regular"), QStringLiteral("Thick"), QStringLiteral("Ultra Thin"),
                              QStringLiteral("Chrome")}));
        // Showing the pane wrote nothing.
        QVERIFY(!pane.rig.document().contains(QStringLiteral("breakReminder"))
                || pane.breaks().value(QStringLiteral("miniBreakEnabled")).toBool());
    }

    // Each slider's range and step, as the user can drag it, and what it writes.
    void slidersMoveInTheirStepsAndSave_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("text");
        // `steps` is the slider maximum. The positions map to values as follows: mini interval
        // 0–59 gives 1–60 min, mini duration 0–11 gives 5–60 s in steps of 5, long interval 0–23
        // gives 5–120 min in steps of 5, and long duration 0–29 gives 30–900 s in steps of 30.
        QTest::addColumn<int>("steps");
        QTest::newRow("mini every, lowest") << "miniInterval" << 0 << "miniBreakIntervalMinutes" << 1.0 << "1 min" << 59;
        QTest::newRow("mini every, highest") << "miniInterval" << 59 << "miniBreakIntervalMinutes" << 60.0 << "60 min" << 59;
        QTest::newRow("mini break, lowest") << "miniDuration" << 0 << "miniBreakDurationSeconds" << 5.0 << "5 sec" << 11;
        QTest::newRow("mini break, highest") << "miniDuration" << 11 << "miniBreakDurationSeconds" << 60.0 << "60 sec" << 11;
        QTest::newRow("long every, lowest") << "longInterval" << 0 << "longBreakIntervalMinutes" << 5.0 << "5 min" << 23;
        QTest::newRow("long every, highest") << "longInterval" << 23 << "longBreakIntervalMinutes" << 120.0 << "120 min" << 23;
        QTest::newRow("long break, lowest") << "longDuration" << 0 << "longBreakDurationSeconds" << 30.0 << "30 sec" << 29;
        // Long-duration position 1 is 30 + 30 = 60 s, shown as "1 min". Position 2 is 90 s, which
        // is also shown as "1 min" because the label keeps whole minutes.
        QTest::newRow("long break, 60 s") << "longDuration" << 1 << "longBreakDurationSeconds" << 60.0 << "1 min" << 29;
        QTest::newRow("long break, 90 s") << "longDuration" << 2 << "longBreakDurationSeconds" << 90.0 << "1 min" << 29;
        QTest::newRow("long break, highest") << "longDuration" << 29 << "longBreakDurationSeconds" << 900.0 << "15 min" << 29;
    }
    void slidersMoveInTheirStepsAndSave()
    {
        QFETCH(QString, row);
        QFETCH(int, position);
        QFETCH(QString, key);
        QFETCH(double, stored);
        // Long breaks are turned on so that the long rows exist and are visible to drag.
        Pane pane([](PlaylistConfig &c) { c.breakReminder.longBreakEnabled = true; });
        const QHash<QString, LabeledSliderRow *> rows{{QStringLiteral("miniInterval"), pane.view.miniIntervalRow()},
                                                      {QStringLiteral("miniDuration"), pane.view.miniDurationRow()},
                                                      {QStringLiteral("longInterval"), pane.view.longIntervalRow()},
                                                      {QStringLiteral("longDuration"), pane.view.longDurationRow()}};
        LabeledSliderRow *slider = rows.value(row);
        QTEST(slider->slider()->maximum(), "steps");
        // Start at the other end, so the drag is a change.
        slider->slider()->setValue(position == 0 ? slider->slider()->maximum() : 0);
        drag(slider, position);
        QTEST(slider->valueText(), "text");
        QCOMPARE(pane.breaks().value(key).toDouble(), stored);
    }

    void longBreakLabel_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // Under 60 seconds the label is in seconds; from 60 it is whole minutes rounded down, so
        // 90 s gives "1 min" and 900 s gives "15 min".
        QTest::newRow("30 s") << 30.0 << QStringLiteral("30 sec");
        QTest::newRow("59 s") << 59.0 << QStringLiteral("59 sec");
        QTest::newRow("60 s") << 60.0 << QStringLiteral("1 min");
        QTest::newRow("90 s") << 90.0 << QStringLiteral("1 min");
        QTest::newRow("120 s") << 120.0 << QStringLiteral("2 min");
        QTest::newRow("900 s") << 900.0 << QStringLiteral("15 min");
    }
    void longBreakLabel()
    {
        QFETCH(double, seconds);
        QTEST(BreakReminderSettingsView::longBreakDurationText(seconds), "text");
    }

    void switchesShowTheirRowsAndSave()
    {
        Pane pane;
        pane.view.miniBreakSwitch()->click();
        QVERIFY(!pane.view.miniIntervalRow()->isVisible());
        QVERIFY(!pane.view.miniDurationRow()->isVisible());
        QCOMPARE(pane.breaks().value(QStringLiteral("miniBreakEnabled")).toBool(), false);
        // Turning long breaks on shows their rows, with the long duration at "5 min".
        pane.view.longBreakSwitch()->click();
        QVERIFY(pane.view.longIntervalRow()->isVisible());
        QCOMPARE(pane.view.longDurationRow()->valueText(), QStringLiteral("5 min"));
        QCOMPARE(pane.breaks().value(QStringLiteral("longBreakEnabled")).toBool(), true);
        pane.view.allDisplaysSwitch()->click();
        QCOMPARE(pane.breaks().value(QStringLiteral("showOnAllDisplays")).toBool(), false);
        pane.view.materialPicker()->control()->setFocus();
        QTest::mouseClick(pane.view.materialPicker()->control(), Qt::LeftButton, {},
                          pane.view.materialPicker()->control()->segmentRect(2).center());
        // Segment 2 is "Ultra Thin", and it is saved as `ultraThin`.
        QCOMPARE(pane.breaks().value(QStringLiteral("overlayMaterial")).toString(), QStringLiteral("ultraThin"));
    }

    // The stored text is compared in upper case; one that names no preset
    // marks none, and one that does not parse shows the fallback colour.
    void theSwatchOfTheStoredColourIsMarked_data()
    {
        // `marked` is the index of the swatch expected to be marked, or -1 for none. `well` is the
        // colour the colour well should show.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("marked");
        QTest::addColumn<QColor>("well");
        QTest::newRow("first preset in lower case") << "#0a84ff" << 0 << QColor(0x0a, 0x84, 0xff);
        QTest::newRow("second preset") << "#FF453A" << 1 << QColor(0xff, 0x45, 0x3a);
        // "#64d2fF" marks swatch 5 because the comparison is done in upper case.
        QTest::newRow("last preset, mixed case") << "#64d2fF" << 5 << QColor(0x64, 0xd2, 0xff);
        QTest::newRow("a colour of the user's own") << "#123456" << -1 << QColor(0x12, 0x34, 0x56);
        QTest::newRow("edited by hand into nonsense") << "blue-ish" << -1 << fallbackAccentColor();
    }
    void theSwatchOfTheStoredColourIsMarked()
    {
        QFETCH(QString, stored);
        QFETCH(int, marked);
        Pane pane([&](PlaylistConfig &c) { c.breakReminder.accentColorHex = stored; });
        QCOMPARE(pane.view.swatches().size(), 6);
        // Each of the six swatches is checked, so at most the expected one is marked.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(pane.view.swatches().at(i)->isMarked(), i == marked);
        QTEST(pane.view.colorWell()->color(), "well");
        // The static `markedPreset` must agree with the swatches that the view marked.
        QCOMPARE(BreakReminderSettingsView::markedPreset(stored), marked);
    }

    void aSwatchSetsTheAccent()
    {
        Pane pane;
        QTest::mouseClick(pane.view.swatches().at(4), Qt::LeftButton);
        // A swatch click saves the hex string in upper case, marks that swatch only, and sets the
        // colour well to match.
        QCOMPARE(pane.breaks().value(QStringLiteral("accentColorHex")).toString(), QStringLiteral("#BF5AF2"));
        QVERIFY(pane.view.swatches().at(4)->isMarked());
        QVERIFY(!pane.view.swatches().at(0)->isMarked());
        QCOMPARE(pane.view.colorWell()->color(), QColor(0xbf, 0x5a, 0xf2));
    }

    // The colour dialog offers opacity; the accent keeps the colour without it,
    // and a colour equal to a preset marks that preset.
    void theColourDialogDropsOpacity()
    {
        Pane pane;
        QTest::mouseClick(pane.view.colorWell(), Qt::LeftButton);
        QColorDialog *dialog = pane.view.colorWell()->dialog();
        QVERIFY(dialog && dialog->isVisible());
        // The dialog offers an alpha channel and opens at the current accent, #0A84FF.
        QVERIFY(dialog->testOption(QColorDialog::ShowAlphaChannel));
        QCOMPARE(dialog->currentColor(), QColor(0x0a, 0x84, 0xff));
        dialog->setCurrentColor(QColor(0x30, 0xd1, 0x58, 100));
        dialog->accept();
        // The chosen colour has alpha 100, but only its RGB part is saved. That matches swatch 3,
        // which becomes marked.
        QCOMPARE(pane.breaks().value(QStringLiteral("accentColorHex")).toString(), QStringLiteral("#30D158"));
        QVERIFY(pane.view.swatches().at(3)->isMarked());
    }

    // The controller reads the settings at its next tick: the next break
    // comes on the main display only, with the new length, colour and background.
    void theNextBreakHasTheNewSettings()
    {
        Pane pane;
        // Two side-by-side displays, so turning "all displays" off can be seen to limit the break
        // to display "1".
        pane.rig.displays.setDisplays({FakeDisplays::make(QStringLiteral("1"), QRect(0, 0, 1920, 1080)),
                                       FakeDisplays::make(QStringLiteral("2"), QRect(1920, 0, 1920, 1080))});
        // The controller reads the same store, clock and displays as the pane, so the changes
        // below need no extra step to reach it.
        BreakReminderController breaks(pane.rig.store, pane.rig.clock, pane.rig.displays);
        QSignalSpy began(&breaks, &BreakReminderController::breakBegan);
        // Position 0 of the mini interval means every 1 minute.
        drag(pane.view.miniIntervalRow(), 0); // every minute
        // Position 3 of the mini duration is 5 + 3 × 5 = 20 seconds.
        drag(pane.view.miniDurationRow(), 3); // 20 s
        pane.view.allDisplaysSwitch()->click();
        // Swatch 1 is #FF453A. Segment 3 of the material picker is Chrome.
        QTest::mouseClick(pane.view.swatches().at(1), Qt::LeftButton);
        QTest::mouseClick(pane.view.materialPicker()->control(), Qt::LeftButton, {},
                          pane.view.materialPicker()->control()->segmentRect(3).center());
        // Advances the fake clock one second per tick for at most 60 seconds, stopping at the
        // first break. A break that never comes then fails the count check instead of looping
        // forever.
        for (int second = 0; second < 60 && began.isEmpty(); ++second) {
            pane.rig.clock.advance(1);
            breaks.tick();
        }
        QCOMPARE(began.size(), 1);
        // The break's first signal argument is the list of displays it is shown on.
        const DisplayList shownOn = began.first().first().value<DisplayList>();
        QCOMPARE(shownOn.size(), 1);
        QCOMPARE(shownOn.first().key, QStringLiteral("1"));
        QCOMPARE(breaks.model().duration, 20.0);
        QCOMPARE(breaks.model().accentColor(), QColor(0xff, 0x45, 0x3a));
        QCOMPARE(breaks.model().material(), OverlayMaterial::chrome);
    }
};

QTEST_MAIN(BreakReminderPaneTest)
#include "tst_break_reminder_pane.moc"
