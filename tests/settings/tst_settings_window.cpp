/*
 * Checks the settings window's frame and the row widgets that every pane shares, all against one
 * SettingsRig. The rig is built once before the first test and destroyed after the last, so rig
 * state carries across tests. Each test builds its own SettingsNavigator and ContentView or
 * SettingsWindow from the rig's context, so selection never leaks between tests. The checks cover
 * sidebar titles and drawn icons, the two-way link between sidebar row, navigator and pane, the
 * window's minimum size, caption wrapping, the shared label column, and when pickers and sliders
 * emit signals.
 */
#include "settings/ContentView.h"
#include "settings/LabeledSegmentedPicker.h"
#include "settings/LabeledSliderRow.h"
#include "settings/SettingsCaption.h"
#include "settings/SettingsNavigator.h"
#include "settings/SettingsSection.h"
#include "settings/SettingsRig.h"
#include "settings/SettingsWindow.h"
#include "settings/SymbolIcon.h"

#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QVBoxLayout>
#include <QtTest>

using namespace orvella;

// The window's frame and the building blocks every pane uses.
class SettingsWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsRig> rig;

    // Forwards to the shared rig, so it is only usable between initTestCase and cleanupTestCase;
    // outside that window the rig pointer is null.
    SettingsContext context() { return rig->context(); }

private Q_SLOTS:
    // One rig serves every test function in this class; its constructor argument is passed as it
    // stands.
    void initTestCase() { rig = std::make_unique<SettingsRig>(1); }
    // Destroys the shared rig after the last test, so no context taken from it may be kept beyond
    // this point.
    void cleanupTestCase() { rig.reset(); }

    void sidebarListsTheEightSectionsInOrderWithIcons()
    {
        SettingsNavigator navigator;
        ContentView view(context(), navigator);
        const QStringList titles{QStringLiteral("Playlist"), QStringLiteral("Library"), QStringLiteral("Displays"),
                                 QStringLiteral("Break Reminder"), QStringLiteral("Profile"), QStringLiteral("Support"),
                                 QStringLiteral("Advanced"), QStringLiteral("About")};
        QListWidget *sidebar = view.sidebar();
        // The count and the order must both match, so adding or reordering a section means
        // updating this list.
        QCOMPARE(sidebar->count(), titles.size());
        for (int row = 0; row < sidebar->count(); ++row) {
            QCOMPARE(sidebar->item(row)->text(), titles.at(row));
            // Every row shows an icon, also on a system without an icon theme.
            const QPixmap pixmap = sidebar->item(row)->icon().pixmap(18, 18);
            // A null pixmap means the item has no icon at all; the title is used as the failure
            // message so the failing row is named.
            QVERIFY2(!pixmap.isNull(), qPrintable(titles.at(row)));
            const QImage image = pixmap.toImage();
            // Counts pixels whose alpha is above 100 out of 255. At 18×18 that is 324 pixels, so
            // more than 10 such pixels shows a real shape was drawn rather than a blank,
            // transparent image.
            int inked = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    inked += qAlpha(image.pixel(x, y)) > 100 ? 1 : 0;
            }
            QVERIFY2(inked > 10, qPrintable(titles.at(row)));
        }
    }

    void everySymbolHasAThemeNameAndADrawing()
    {
        // Every section needs both a bundled drawing and at least one theme name, which is what
        // lets the icon check above pass with or without an icon theme.
        for (const SidebarSection section : SidebarSections::allCases()) {
            const QString symbol = SidebarSections::symbol(section);
            QVERIFY2(SymbolIcon::hasBundled(symbol), qPrintable(symbol));
            QVERIFY2(!SymbolIcon::themeNames(symbol).isEmpty(), qPrintable(symbol));
        }
    }

    void selectingARowShowsItsPane_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("pane");
        for (const SidebarSection section : SidebarSections::allCases()) {
            const QString raw = SidebarSections::rawValue(section);
            // The row is the section's index in allCases, and the expected pane name is its raw
            // value plus "Pane"; a raw value "playlist" expects "playlistPane".
            QTest::newRow(qPrintable(raw)) << int(SidebarSections::allCases().indexOf(section))
                                           << raw + QStringLiteral("Pane");
        }
    }
    void selectingARowShowsItsPane()
    {
        QFETCH(int, row);
        SettingsNavigator navigator;
        ContentView view(context(), navigator);
        view.sidebar()->setCurrentRow(row);
        QTEST(view.currentPane()->objectName(), "pane");
        // Picking a row in the sidebar must also write the section back into the navigator, so
        // both sides stay in step.
        QCOMPARE(navigator.selection(), std::optional(SidebarSections::allCases().at(row)));
    }

    void withNothingSelectedThePlaylistShows()
    {
        SettingsNavigator navigator;
        // The selection is set before the view exists, so the view has to read the navigator's
        // state when it is constructed.
        navigator.setSelection(SidebarSection::support);
        ContentView view(context(), navigator);
        QCOMPARE(view.currentSection(), SidebarSection::support);
        // Clearing the selection falls back to the playlist pane for display only; no sidebar row
        // is left highlighted.
        navigator.setSelection(std::nullopt);
        QCOMPARE(view.currentSection(), SidebarSection::playlist);
        QCOMPARE(view.currentPane()->objectName(), QStringLiteral("playlistPane"));
        QCOMPARE(view.sidebar()->selectedItems().size(), 0);
    }

    void windowCannotShrinkBelowTheContent()
    {
        SettingsNavigator navigator;
        SettingsWindow window(context(), navigator);
        // Starts at 780×640. Once shown, asking for 500×300 must be clamped to at least 720×560.
        QCOMPARE(window.size(), QSize(780, 640));
        window.show();
        window.resize(500, 300);
        QVERIFY(window.width() >= 720);
        QVERIFY(window.height() >= 560);
    }

    void longCaptionWrapsInsteadOfBeingCut()
    {
        QWidget box;
        auto *layout = new QVBoxLayout(&box);
        const QString text = QStringLiteral("These are the defaults every display uses. Give a specific monitor its "
                                            "own look or order in the Displays tab.");
        auto *caption = new SettingsCaption(text, &box);
        layout->addWidget(caption);
        // A 160 px wide box forces the long sentence onto several lines, so the caption must be at
        // least three line spacings tall.
        box.resize(160, 400);
        box.show();
        QVERIFY(caption->wordWrap());
        const int lineHeight = caption->fontMetrics().lineSpacing();
        QVERIFY2(caption->height() >= 3 * lineHeight, qPrintable(QString::number(caption->height())));
        // All of the text fits in what the caption was given.
        const QRect needed = caption->fontMetrics().boundingRect(QRect(0, 0, caption->contentsRect().width(), 10000),
                                                                 Qt::TextWordWrap, text);
        QVERIFY(needed.height() <= caption->contentsRect().height());
    }

    void pickersOfSeveralRowsStartAtTheSameX()
    {
        SettingsSection section(QStringLiteral("Rotation"), QStringLiteral("arrow.triangle.2.circlepath"),
                                SettingsSection::Tint::green);
        auto *order = new LabeledSegmentedPicker(QStringLiteral("Order"));
        order->addOption(QStringLiteral("In Order"), 0);
        order->addOption(QStringLiteral("Reverse"), 1);
        auto *fill = new LabeledSegmentedPicker(QStringLiteral("A rather long label"));
        fill->addOption(QStringLiteral("Fill"), 0);
        auto *slider = new LabeledSliderRow(QStringLiteral("Every"), 1, 180, 1, QStringLiteral("%1 min"));
        section.addWidget(order);
        section.addWidget(fill);
        section.addWidget(slider);
        section.resize(500, 300);
        section.show();
        // Control positions are mapped into section coordinates. Labels as different as "Order"
        // and "A rather long label" share a 90 px column, so every control starts at the same x.
        const int x = order->control()->mapTo(&section, QPoint(0, 0)).x();
        QCOMPARE(fill->control()->mapTo(&section, QPoint(0, 0)).x(), x);
        QCOMPARE(slider->slider()->mapTo(&section, QPoint(0, 0)).x(), x);
        QCOMPARE(order->labelWidget()->width(), 90);
        QCOMPARE(section.badge()->size(), QSize(22, 22));
    }

    void segmentedPickerReportsOnlyTheUsersChoice()
    {
        LabeledSegmentedPicker picker(QStringLiteral("Fill Style"));
        picker.addOption(QStringLiteral("Fill"), 10);
        picker.addOption(QStringLiteral("Fit"), 20);
        picker.addOption(QStringLiteral("Stretch"), 30);
        picker.resize(400, 30);
        picker.show();
        QSignalSpy changed(&picker, &LabeledSegmentedPicker::selectionChanged);
        // Setting the selection from code must not emit selectionChanged; only user input counts.
        picker.setSelection(20);
        QCOMPARE(picker.selection(), 20);
        QCOMPARE(changed.size(), 0);
        SegmentedControl *control = picker.control();
        // Clicks the centre of segment 2, the third option, whose value is 30.
        QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(2).center());
        QCOMPARE(picker.selection(), 30);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toInt(), 30);
        // Clicking the selected segment again changes nothing.
        QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(2).center());
        QCOMPARE(changed.size(), 1);
        // The Left arrow key moves from 30 to 20 and emits, so keyboard input counts as a user
        // choice just like a click.
        QTest::keyClick(control, Qt::Key_Left);
        QCOMPARE(picker.selection(), 20);
        QCOMPARE(changed.size(), 2);
    }

    void sliderRowsMoveInTheirSteps_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Slider position is (value − minimum) / step: (180 − 1) / 1 = 179 and (15 − 0) / 5 = 3.
        QTest::newRow("interval at its lowest") << 1.0 << 180.0 << 1.0 << QStringLiteral("%1 min") << 0 << 1.0 << QStringLiteral("1 min");
        QTest::newRow("interval at its highest") << 1.0 << 180.0 << 1.0 << QStringLiteral("%1 min") << 179 << 180.0 << QStringLiteral("180 min");
        QTest::newRow("start at 15 %") << 0.0 << 90.0 << 5.0 << QStringLiteral("%1%") << 3 << 15.0 << QStringLiteral("15%");
        QTest::newRow("start at its highest") << 0.0 << 90.0 << 5.0 << QStringLiteral("%1%") << 18 << 90.0 << QStringLiteral("90%");
    }
    void sliderRowsMoveInTheirSteps()
    {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, step);
        QFETCH(QString, format);
        QFETCH(int, position);
        LabeledSliderRow row(QStringLiteral("Row"), minimum, maximum, step, format);
        QCOMPARE(row.slider()->minimum(), 0);
        // The slider runs over whole step indices from 0 to (maximum − minimum) / step, and the
        // row maps them back to values.
        QCOMPARE(row.slider()->maximum(), int((maximum - minimum) / step));
        // Start away from the target, as a user's drag would.
        row.setValue(position == 0 ? maximum : minimum);
        // The spy is attached only after the row is moved to the other end, so it records nothing
        // but the move to the target.
        QSignalSpy moved(&row, &LabeledSliderRow::valueChanged);
        row.slider()->setValue(position);
        // Exactly one signal is expected per slider move, carrying the mapped value rather than
        // the raw position.
        QCOMPARE(moved.size(), 1);
        QTEST(moved.first().first().toDouble(), "value");
        QTEST(row.valueText(), "text");
        // The value label's width is fixed at 56 px, so rows line up whatever their text.
        QCOMPARE(row.valueLabel()->width(), 56);
    }

    void valueTextCutsTowardZero()
    {
        // Text cuts toward zero: 2.9 becomes "2 min", not 3.
        QCOMPARE(LabeledSliderRow::wholeNumberText(2.9, QStringLiteral("%1 min")), QStringLiteral("2 min"));
        LabeledSliderRow row(QStringLiteral("Every"), 1, 180, 1, QStringLiteral("%1 min"));
        QSignalSpy moved(&row, &LabeledSliderRow::valueChanged);
        // A value set from code updates the text without emitting, and 2.5 shows as "2 min".
        row.setValue(2.5);
        QCOMPARE(row.valueText(), QStringLiteral("2 min"));
        QCOMPARE(moved.size(), 0);
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "tst_settings_window.moc"
