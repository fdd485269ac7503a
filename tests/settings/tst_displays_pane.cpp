/*
 * Exercises the Displays settings pane on the real state and store with zero, one or two fake
 * displays. `Pane` registers the displays, refreshes the state's display rows and only then builds
 * the view, so the rows match the fake displays. Tests open a row by its header, use its pickers,
 * switches, buttons and sliders, and then check the display's `perScreen` entry, the number of
 * forced ticks (changes applied at once) and what the same row now shows. The folder chooser is
 * answered by the rig's dialog fake through `folderAnswer`.
 */
#include "settings/SettingsRig.h"

#include "config/DisplayRowState.h"
#include "settings/DisplayRowView.h"
#include "settings/DisplaysSettingsView.h"
#include "settings/ElidedLabel.h"
#include "settings/LabeledSegmentedPicker.h"
#include "settings/LabeledSliderRow.h"
#include "settings/SettingsCaption.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

using namespace orvella;

namespace {

// Two display keys: `left` always exists when there are displays, and `right` is added when there
// are two.
const QString left = QStringLiteral("11");
const QString right = QStringLiteral("22");

void choose(LabeledSegmentedPicker *picker, int segment)
{
    SegmentedControl *control = picker->control();
    QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(segment).center());
}

// The view is held by pointer so that it can be created after the displays are registered and the
// rows refreshed.
struct Pane
{
    SettingsRig rig;
    std::unique_ptr<DisplaysSettingsView> view;

    explicit Pane(int displays, const std::function<void(PlaylistConfig &)> &configure = {})
        : rig(2, configure)
    {
        // The left display is 1920×1080 at the origin. The right display is 1280×1024, placed
        // right after it at x = 1920.
        DisplayList list;
        if (displays > 0)
            list.append(FakeDisplays::make(left, QRect(0, 0, 1920, 1080)));
        if (displays > 1)
            list.append(FakeDisplays::make(right, QRect(1920, 0, 1280, 1024)));
        rig.displays.setDisplays(list);
        // The rows must be refreshed before the view is built, because the view creates its rows
        // from the state when it is constructed.
        rig.state->refreshDisplayRows();
        view = std::make_unique<DisplaysSettingsView>(rig.context());
        view->resize(700, 1200);
        view->show();
    }

    // Rows are indexed in the order that the view lists them.
    DisplayRowView *row(int i) const { return view->rows().at(i); }
    DisplayRowView *openRow(int i) const
    {
        DisplayRowView *r = row(i);
        // Clicking the header expands the row, which makes its controls visible for the test to
        // use.
        QTest::mouseClick(r->header(), Qt::LeftButton);
        return r;
    }
};

} // namespace

// The Displays pane on the real application state and store: each control
// writes the display's entry, applies at once or at the next step as it
// should, and the row follows the file.
class DisplaysPaneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsAndDividers_data()
    {
        QTest::addColumn<int>("displays");
        QTest::addColumn<int>("dividers");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 0;
        // Dividers go only between rows: none for zero or one display, one for two.
        QTest::newRow("two") << 2 << 1;
    }
    void rowsAndDividers()
    {
        QFETCH(int, displays);
        Pane pane(displays);
        QCOMPARE(pane.view->rows().size(), displays);
        QTEST(pane.view->dividerCount(), "dividers");
        // `isVisibleTo` the view, so the check does not depend on whether the window itself is
        // mapped on screen.
        QCOMPARE(pane.view->noDisplaysCaption()->isVisibleTo(pane.view.get()), displays == 0);
        QCOMPARE(pane.view->noDisplaysCaption()->text(), QStringLiteral("No displays detected."));
    }

    void headerSummarisesTheDisplay()
    {
        // The right display gets its own entry (Fit, random order, a custom folder at a missing
        // path), while the left display keeps the defaults.
        Pane pane(2, [](PlaylistConfig &c) {
            ScreenConfig own = c.effectiveScreenConfig(right);
            own.folderPath = QStringLiteral("/nowhere");
            own.customizesFolder = true;
            own.renderPattern = VideoRenderPattern::fit;
            own.orderPattern = PlaybackOrderPattern::random;
            c.perScreen.insert(right, own);
        });
        QCOMPARE(pane.row(0)->summaryLabel()->text(), QStringLiteral("Fill \u00b7 In Order \u00b7 Default playlist"));
        QCOMPARE(pane.row(0)->countLabel()->text(), QStringLiteral("2 videos"));
        // The random order is shown as "Shuffle", and the count is 0 because "/nowhere" does not
        // exist.
        QCOMPARE(pane.row(1)->summaryLabel()->text(), QStringLiteral("Fit \u00b7 Shuffle \u00b7 Custom folder"));
        QCOMPARE(pane.row(1)->countLabel()->text(), QStringLiteral("0 videos"));
        // The count text is singular for one video.
        QCOMPARE(DisplayRowView::videoCountText(1), QStringLiteral("1 video"));
        // The header folds the row open and shut; nothing is written.
        DisplayRowView *row = pane.row(0);
        QVERIFY(!row->isExpanded());
        QVERIFY(!row->fillStylePicker()->isVisibleTo(pane.view.get()));
        // The click lands near the header's right end, not its centre, so the whole header toggles
        // the row. No forced tick proves that folding the row applies nothing.
        QTest::mouseClick(row->header(), Qt::LeftButton, {}, QPoint(row->header()->width() - 80, 5));
        QVERIFY(row->isExpanded());
        QVERIFY(row->fillStylePicker()->isVisibleTo(pane.view.get()));
        QCOMPARE(pane.rig.forcedTicks.size(), 0);
    }

    // One action per row of the table of changes; what it leaves in perScreen
    // for the display, whether it applied at once, and what the row shows.
    void changes_data()
    {
        QTest::addColumn<bool>("withEntry");       // the left display starts with its own folder and order
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("entryAfter");
        QTest::addColumn<bool>("customizesAfter");
        QTest::addColumn<QString>("field");        // a field of the entry to check, if any
        QTest::addColumn<QJsonValue>("value");
        // `ticks` is 1 when the change is applied at once through a forced tick, and 0 when it
        // waits for the display's next step.
        QTest::addColumn<int>("ticks");
        QTest::newRow("fill style on a display without entry")
            << false << QStringLiteral("fit") << true << false << QStringLiteral("renderPattern") << QJsonValue(QStringLiteral("fit")) << 1;
        // With the left entry at `currentIndex` 4, changing the order saves `currentIndex` 0.
        QTest::newRow("order restarts the display")
            << true << QStringLiteral("reverse") << true << true << QStringLiteral("currentIndex") << QJsonValue(0) << 1;
        QTest::newRow("folder switch on")
            << false << QStringLiteral("folderOn") << true << true << QStringLiteral("folderPath") << QJsonValue() << 1;
        // Turning the own folder off with a non-default order keeps the entry but sets
        // `customizesFolder` to false and sets `lastAdvanced` to the expected timestamp.
        QTest::newRow("folder switch off keeps an own order")
            << true << QStringLiteral("folderOff") << true << false << QStringLiteral("lastAdvanced")
            << QJsonValue(QStringLiteral("0001-01-01T00:00:00Z")) << 1;
        QTest::newRow("reset to default")
            << true << QStringLiteral("reset") << false << false << QString() << QJsonValue() << 1;
        QTest::newRow("chosen folder")
            << false << QStringLiteral("choose") << true << true << QStringLiteral("folderPath") << QJsonValue(QStringLiteral("/picked")) << 1;
        QTest::newRow("switch at video end")
            << true << QStringLiteral("videoEnds") << true << true << QStringLiteral("rotateOnVideoEnd") << QJsonValue(true) << 1;
        // Slider position 9 saves `intervalSeconds` 600; the start slider at position 9 saves
        // `startOffsetPercent` 45.
        QTest::newRow("every slider waits for the next step")
            << true << QStringLiteral("every") << true << true << QStringLiteral("intervalSeconds") << QJsonValue(600) << 0;
        QTest::newRow("start slider waits for the next step")
            << true << QStringLiteral("start") << true << true << QStringLiteral("startOffsetPercent") << QJsonValue(45) << 0;
    }
    void changes()
    {
        QFETCH(bool, withEntry);
        QFETCH(QString, action);
        // The global `currentIndex` is 1. With `withEntry`, the left display starts with its own
        // folder, random order and index 4.
        Pane pane(2, [withEntry](PlaylistConfig &c) {
            c.currentIndex = 1;
            if (!withEntry)
                return;
            ScreenConfig own = c.effectiveScreenConfig(left);
            own.customizesFolder = true;
            own.orderPattern = PlaybackOrderPattern::random;
            own.currentIndex = 4;
            c.perScreen.insert(left, own);
        });
        // The dialog fake answers the folder chooser with "/picked".
        pane.rig.dialogs.folderAnswer = QStringLiteral("/picked");
        DisplayRowView *row = pane.openRow(0);
        // The reset button and the custom-folder box appear only when the display has its own
        // entry.
        QCOMPARE(row->resetButton()->isVisibleTo(row), withEntry);
        QCOMPARE(row->customFolderBox()->isVisibleTo(row), withEntry);

        if (action == QLatin1String("fit"))
            choose(row->fillStylePicker(), 1);
        else if (action == QLatin1String("reverse"))
            choose(row->orderPicker(), 1);
        else if (action == QLatin1String("folderOn") || action == QLatin1String("folderOff"))
            row->customFolderSwitch()->click();
        else if (action == QLatin1String("reset"))
            QTest::mouseClick(row->resetButton(), Qt::LeftButton);
        else if (action == QLatin1String("choose"))
            QTest::mouseClick(row->chooseFolderButton(), Qt::LeftButton);
        else if (action == QLatin1String("videoEnds"))
            choose(row->switchPicker(), 1);
        else if (action == QLatin1String("every"))
            row->intervalRow()->slider()->setValue(9);
        else if (action == QLatin1String("start"))
            row->startOffsetRow()->slider()->setValue(9);
        // "choose" opens a chooser from no preset folder.
        if (action == QLatin1String("choose"))
            QCOMPARE(pane.rig.dialogs.folderStarts, QStringList{QString()});

        const QJsonObject perScreen = pane.rig.perScreen();
        QFETCH(bool, entryAfter);
        QCOMPARE(perScreen.contains(left), entryAfter);
        // The right display must never gain an entry from changes made to the left row.
        QVERIFY(!perScreen.contains(right));
        QTEST(int(pane.rig.forcedTicks.size()), "ticks");
        // The row is the same row, still open, and shows the file.
        QCOMPARE(pane.row(0), row);
        QVERIFY(row->isExpanded());
        QCOMPARE(row->resetButton()->isVisibleTo(row), entryAfter);
        if (!entryAfter)
            return;
        const QJsonObject entry = perScreen.value(left).toObject();
        QTEST(entry.value(QStringLiteral("customizesFolder")).toBool(), "customizesAfter");
        QCOMPARE(row->customFolderSwitch()->isChecked(), entry.value(QStringLiteral("customizesFolder")).toBool());
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        // A null `folderPath` in the data stands for the rig's default folder, which a newly
        // turned-on own folder copies.
        if (field == QLatin1String("folderPath") && value.isNull())
            value = pane.rig.folder; // a new own folder starts as the default one
        if (!field.isEmpty())
            QCOMPARE(entry.value(field), value);
    }

    void switchingTheFolderOffRemovesAnEntryThatNoLongerDiffers()
    {
        // The left entry differs from the defaults only in its folder, so turning the folder off
        // makes it equal to the defaults and removes it.
        Pane pane(1, [](PlaylistConfig &c) {
            ScreenConfig own = c.effectiveScreenConfig(left);
            own.folderPath = QStringLiteral("/mine");
            own.customizesFolder = true;
            c.perScreen.insert(left, own);
        });
        DisplayRowView *row = pane.openRow(0);
        row->customFolderSwitch()->click();
        QVERIFY(pane.rig.perScreen().isEmpty());
        QVERIFY(!row->resetButton()->isVisibleTo(row));
        QCOMPARE(row->summaryLabel()->text(), QStringLiteral("Fill \u00b7 In Order \u00b7 Default playlist"));
    }

    void pinnedHidesSwitchAndEveryButNotStart()
    {
        Pane pane(1, [](PlaylistConfig &c) {
            ScreenConfig own = c.effectiveScreenConfig(left);
            own.customizesFolder = true;
            c.perScreen.insert(left, own);
        });
        DisplayRowView *row = pane.openRow(0);
        QVERIFY(row->switchPicker()->isVisibleTo(row));
        QVERIFY(row->intervalRow()->isVisibleTo(row));
        // Segment 3 of the order picker hides the switch picker and the interval slider but keeps
        // the start offset slider.
        choose(row->orderPicker(), 3);
        QVERIFY(!row->switchPicker()->isVisibleTo(row));
        QVERIFY(!row->intervalRow()->isVisibleTo(row));
        QVERIFY(row->startOffsetRow()->isVisibleTo(row));
    }

    void cancelledChooserChangesNothing()
    {
        Pane pane(1);
        const QJsonObject before = pane.rig.document();
        DisplayRowView *row = pane.openRow(0);
        row->customFolderSwitch()->click();
        // Ticks from turning the switch on are cleared, so only ticks caused by the cancelled
        // chooser would be counted.
        pane.rig.forcedTicks.clear();
        const QJsonObject withFolder = pane.rig.document();
        // With no answer queued, the dialog fake cancels the chooser.
        pane.rig.dialogs.folderAnswer.reset();
        QTest::mouseClick(row->chooseFolderButton(), Qt::LeftButton);
        QCOMPARE(pane.rig.document(), withFolder);
        QCOMPARE(pane.rig.forcedTicks.size(), 0);
        // Confirms that the switch did change the document, so the equality check above really
        // tests the chooser.
        QVERIFY(before != withFolder);
    }
};

QTEST_MAIN(DisplaysPaneTest)
#include "tst_displays_pane.moc"
