/*
 * Tests the Playlist settings pane against a SettingsRig whose optional callback edits the
 * PlaylistConfig before the view is built. Each test changes a control as a user would, by
 * clicking a segment, moving a slider or pressing a button. It then reads back the stored JSON
 * document from the rig, along with the view's captions, what is visible and the count of forced
 * ticks the rig records. The checks cover folder captions, which rows each order shows, picking
 * and advancing the video, slider steps, the fill style and the folder buttons.
 */
#include "settings/SettingsRig.h"

#include "settings/ElidedLabel.h"
#include "settings/LabeledSegmentedPicker.h"
#include "settings/LabeledSliderRow.h"
#include "settings/PlaylistSettingsView.h"
#include "settings/SettingsCaption.h"

#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

using namespace orvella;

namespace {

// Clicks at the centre of the given segment, so the control sees a real mouse click rather than a
// programmatic change.
void choose(LabeledSegmentedPicker *picker, int segment)
{
    SegmentedControl *control = picker->control();
    QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(segment).center());
}

struct Pane
{
    SettingsRig rig;
    // Declared after rig, so the rig, with configure already applied, exists before the view reads
    // its context.
    PlaylistSettingsView view;

    explicit Pane(int videos, const std::function<void(PlaylistConfig &)> &configure = {})
        : rig(videos, configure)
        , view(rig.context())
    {
        view.resize(600, 900);
        view.show();
    }
};

} // namespace

// The Playlist pane on the real application state and store.
class PlaylistPaneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void folderCaptionCountsTheVideos_data()
    {
        QTest::addColumn<int>("videos");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("picker");
        // With no videos the caption still lists the accepted extensions; one video takes the
        // singular.
        QTest::newRow("none") << 0 << QStringLiteral("0 videos found (.mp4, .mov, .m4v)") << false;
        QTest::newRow("one") << 1 << QStringLiteral("1 video found (.mp4, .mov, .m4v)") << true;
        QTest::newRow("two") << 2 << QStringLiteral("2 videos found (.mp4, .mov, .m4v)") << true;
    }
    void folderCaptionCountsTheVideos()
    {
        QFETCH(int, videos);
        QFETCH(bool, picker);
        Pane pane(videos);
        QTEST(pane.view.countCaption()->text(), "caption");
        // Without videos the picker gives way to the hint.
        QCOMPARE(pane.view.videoPicker()->isVisibleTo(&pane.view), picker);
        QCOMPARE(pane.view.noVideosCaption()->isVisibleTo(&pane.view), !picker);
        QCOMPARE(pane.view.noVideosCaption()->text(),
                 QStringLiteral("No videos found yet. Add some to your video folder below."));
        // The picker holds one entry per video, even when it is hidden.
        QCOMPARE(pane.view.videoPicker()->count(), videos);
        QCOMPARE(pane.view.folderLabel()->fullText(), pane.rig.folder);
    }

    // Pinned never switches, so neither switching row shows; when videos
    // switch at their end, there is no interval.
    void rowsFollowTheOrderAndSwitch_data()
    {
        QTest::addColumn<int>("orderSegment");
        QTest::addColumn<int>("switchSegment"); // -1: left alone
        QTest::addColumn<QString>("storedOrder");
        QTest::addColumn<bool>("switchShown");
        QTest::addColumn<bool>("intervalShown");
        QTest::addColumn<QString>("description");
        QTest::newRow("in order on a timer") << 0 << 0 << QStringLiteral("fromStart") << true << true
                                             << QStringLiteral("Plays the playlist in order, looping back to the first video after the last.");
        QTest::newRow("reverse until video ends") << 1 << 1 << QStringLiteral("fromEnd") << true << false
                                                  << QStringLiteral("Plays the playlist backwards, from the last video to the first.");
        QTest::newRow("shuffle") << 2 << -1 << QStringLiteral("random") << true << true
                                 << QStringLiteral("Picks a random video each time it switches.");
        QTest::newRow("pinned") << 3 << -1 << QStringLiteral("static") << false << false
                                << QStringLiteral("Stays on the selected video and never switches automatically.");
    }
    void rowsFollowTheOrderAndSwitch()
    {
        QFETCH(int, orderSegment);
        QFETCH(int, switchSegment);
        Pane pane(3, [](PlaylistConfig &c) { c.orderPattern = PlaybackOrderPattern::random; });
        QCOMPARE(pane.view.orderPicker()->control()->labels(),
                 (QStringList{QStringLiteral("In Order"), QStringLiteral("Reverse"), QStringLiteral("Shuffle"),
                              QStringLiteral("Pinned")}));
        if (orderSegment == 2)
            choose(pane.view.orderPicker(), 0); // away first, so coming back is a change
        choose(pane.view.orderPicker(), orderSegment);
        if (switchSegment >= 0)
            choose(pane.view.switchPicker(), switchSegment);
        QTEST(pane.rig.document().value(QStringLiteral("orderPattern")).toString(), "storedOrder");
        QTEST(pane.view.switchPicker()->isVisibleTo(&pane.view), "switchShown");
        QTEST(pane.view.intervalRow()->isVisibleTo(&pane.view), "intervalShown");
        QTEST(pane.view.orderCaption()->text(), "description");
        // rotateOnVideoEnd is stored true only when the second switch segment was chosen; rows
        // that leave the switch alone expect it false.
        QCOMPARE(pane.rig.document().value(QStringLiteral("rotateOnVideoEnd")).toBool(), switchSegment == 1);
    }

    void pickingTheThirdVideoStoresItAndAppliesAtOnce()
    {
        Pane pane(4);
        // A fixed clock makes the stored lastAdvanced time exact.
        pane.rig.clock.set(QDateTime(QDate(2025, 6, 2), QTime(14, 30, 5), Qt::UTC));
        QComboBox *picker = pane.view.videoPicker();
        QCOMPARE(picker->itemText(2), QStringLiteral("clip3.mp4"));
        picker->setCurrentIndex(2);
        // setCurrentIndex alone does not emit activated, which QComboBox sends only for a user's
        // choice, so the test emits it by hand.
        Q_EMIT picker->activated(2);
        const QJsonObject written = pane.rig.document();
        QCOMPARE(written.value(QStringLiteral("currentIndex")).toInt(), 2);
        QCOMPARE(written.value(QStringLiteral("lastAdvanced")).toString(), QStringLiteral("2025-06-02T14:30:05Z"));
        // A chosen video applies at once, which the rig records as one forced tick.
        QCOMPARE(pane.rig.forcedTicks.size(), 1);
    }

    void nextVideoOnTheLastWrapsToTheFirst()
    {
        // Starting on the last of three videos, next must wrap to 0 in both the store and the
        // picker.
        Pane pane(3, [](PlaylistConfig &c) { c.currentIndex = 2; });
        QCOMPARE(pane.view.videoPicker()->currentIndex(), 2);
        QTest::mouseClick(pane.view.nextVideoButton(), Qt::LeftButton);
        QCOMPARE(pane.rig.document().value(QStringLiteral("currentIndex")).toInt(), 0);
        QCOMPARE(pane.view.videoPicker()->currentIndex(), 0);
        QCOMPARE(pane.rig.forcedTicks.size(), 1);
    }

    // Every step of a drag is saved, in whole minutes and steps of 5 %.
    void slidersSaveEveryStep()
    {
        Pane pane(2);
        QSlider *interval = pane.view.intervalRow()->slider();
        for (const int minutes : {7, 8, 9}) {
            interval->setValue(minutes - 1); // position 0 is 1 minute
            QCOMPARE(pane.rig.document().value(QStringLiteral("intervalSeconds")).toDouble(), minutes * 60.0);
            QCOMPARE(pane.view.intervalRow()->valueText(), QStringLiteral("%1 min").arg(minutes));
        }
        // Positions 0 to 179 cover 1 to 180 minutes.
        QCOMPARE(interval->maximum() - interval->minimum() + 1, 180);
        QSlider *start = pane.view.startOffsetRow()->slider();
        // 18 steps of 5 % reach 90 %, so position 3 is 15 %.
        QCOMPARE(start->maximum(), 18);
        start->setValue(3);
        QCOMPARE(pane.rig.document().value(QStringLiteral("startOffsetPercent")).toDouble(), 15.0);
        QCOMPARE(pane.view.startOffsetRow()->valueText(), QStringLiteral("15%"));
        // The sliders apply at the rotation's next step, not at once.
        QCOMPARE(pane.rig.forcedTicks.size(), 0);
    }

    void fillStyleIsSaved()
    {
        Pane pane(1);
        QCOMPARE(pane.view.fillStylePicker()->control()->labels(),
                 (QStringList{QStringLiteral("Fill"), QStringLiteral("Fit"), QStringLiteral("Stretch")}));
        choose(pane.view.fillStylePicker(), 2);
        // The third segment stores stretch.
        QCOMPARE(pane.rig.document().value(QStringLiteral("renderPattern")).toString(), QStringLiteral("stretch"));
        // Saving keeps what only the rotation writes.
        QCOMPARE(pane.rig.document().value(QStringLiteral("lastAdvanced")).toString(), QStringLiteral("2025-01-01T00:00:00Z"));
    }

    void folderButtonsUseTheState()
    {
        Pane pane(0);
        const QString other = pane.rig.paths.homeDir() + QStringLiteral("/Elsewhere");
        pane.rig.dialogs.folderAnswer = other;
        QTest::mouseClick(pane.view.chooseFolderButton(), Qt::LeftButton);
        QCOMPARE(pane.rig.dialogs.folderStarts, QStringList{pane.rig.folder});
        QCOMPARE(pane.rig.document().value(QStringLiteral("folderPath")).toString(), other);
        QCOMPARE(pane.view.folderLabel()->fullText(), other);
        // Choosing a folder stores its path without creating it; the create button is what makes
        // the directory.
        QVERIFY(!QFileInfo::exists(other));
        QTest::mouseClick(pane.view.createFolderButton(), Qt::LeftButton);
        QVERIFY(QFileInfo(other).isDir());
        // A cancelled chooser changes nothing.
        pane.rig.dialogs.folderAnswer.reset();
        QTest::mouseClick(pane.view.chooseFolderButton(), Qt::LeftButton);
        QCOMPARE(pane.rig.document().value(QStringLiteral("folderPath")).toString(), other);
    }
};

QTEST_MAIN(PlaylistPaneTest)
#include "tst_playlist_pane.moc"
