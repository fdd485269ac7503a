/*
 * Drives the Library settings pane through QtTest against a SettingsRig folder of videos. It
 * checks the grid's column arithmetic, which rows ask for stills, the loading indicator, duration
 * badges, hover shading, the per-cell play, reveal and trash actions, the empty-folder hint,
 * folder switching and copy progress. Each test builds a Pane, which owns the rig and the view.
 * The view is built after the rig, so files and cached stills written first are what the pane
 * opens on. Tests that need other folder contents reset the view, change the files, call
 * refreshLibrary on the state, then open again.
 */
#include "settings/SettingsRig.h"

#include "config/VideoCopier.h"
#include "fakes/VideoFixtures.h"
#include "settings/ElidedLabel.h"
#include "settings/LibraryCellDelegate.h"
#include "settings/LibraryGridModel.h"
#include "settings/LibraryGridView.h"
#include "settings/LibrarySettingsView.h"
#include "settings/SettingsCaption.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace orvella;
using Action = LibraryCellDelegate::Action;

namespace {

// Reading and decoding on a busy machine.
constexpr int ioBoundMs = 60000;

// The Library pane over the rig's folder of empty clips clip1.mp4 ...
struct Pane
{
    // Declared before view so it is built first, because the view's constructor takes the rig's
    // context.
    SettingsRig rig;
    std::unique_ptr<LibrarySettingsView> view;

    // Builds the rig with the given number of clips and opens the view at once. Tests that must
    // prepare files first call view.reset() and then open() again.
    explicit Pane(int videos, QSize size = QSize(560, 640))
        : rig(videos)
    {
        open(size);
    }

    // Replaces any earlier view with a fresh one, so it reads the library as it stands now. It
    // then waits until the window is exposed and the grid has no request left pending.
    void open(QSize size = QSize(560, 640))
    {
        view = std::make_unique<LibrarySettingsView>(rig.context());
        view->resize(size);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        settle();
    }

    // The grid asks for what came into view on a later turn of the event loop
    // (when, depends on the order the window system's events come in).
    void settle()
    {
        QCoreApplication::processEvents();
        // Capped at 100 turns, so a grid that keeps rescheduling fails the check below instead of
        // hanging the test.
        for (int turn = 0; turn < 100 && grid()->hasScheduledRequest(); ++turn)
            QCoreApplication::processEvents();
        QVERIFY(!grid()->hasScheduledRequest());
    }

    // Clips are numbered from 1 while grid rows start at 0, so row r shows video(r + 1) when the
    // folder holds only the rig's clips.
    QString video(int n) const { return rig.folder + QStringLiteral("/clip%1.mp4").arg(n); }
    LibraryGridView *grid() const { return view->grid(); }
    LibraryGridModel *model() const { return view->gridModel(); }
    // In viewport coordinates, as the model's visual rects are.
    QRect cell(int row) const { return grid()->visualRect(model()->index(row)); }
    QPoint actionPoint(int row, Action action) const
    {
        // The action buttons sit inside the picture part of the cell, so the point is the centre
        // of the action's rect within pictureRect.
        return LibraryCellDelegate::actionRect(LibraryCellDelegate::pictureRect(cell(row)), action).center();
    }
    void click(int row, Action action)
    {
        // Moving the pointer there first puts the cell in its hovered state, where the picture
        // shows its buttons, before the click lands.
        QTest::mouseMove(grid()->viewport(), actionPoint(row, action));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, actionPoint(row, action));
    }
    // A still in the cache for the video, as an earlier launch left it.
    void cacheStill(int n, QColor color = Qt::darkCyan)
    {
        // Written under the cache path the rig's thumbnail store gives for that video, so the
        // model finds a still already made.
        QImage still(320, 180, QImage::Format_RGB32);
        still.fill(color);
        QVERIFY(still.save(rig.thumbnails.cacheFilePath(video(n)), "JPEG", 80));
    }
};

// Averages HSL lightness, from 0 to 1, over every second pixel in both directions of area, edges
// included. An empty area gives 0 rather than a division by zero. A 10 by 10 area samples 25
// pixels.
double meanLightness(const QImage &image, const QRect &area)
{
    double sum = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            sum += QColor(image.pixel(x, y)).lightnessF();
            ++count;
        }
    }
    return count ? sum / count : 0;
}

} // namespace

class LibraryPaneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected values follow from cells of 160 to 200 pixels, 16 apart, with at least 24
    // pixels on each side. At 560, 3 × 160 + 2 × 16 = 512 plus 24 + 24. At 700, 3 × 200 + 32 = 632
    // leaves 68, split as 34 a side.
    void columnsAdaptToTheWidth_data()
    {
        QTest::addColumn<int>("width"); // of the grid, padding included
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<int>("leftInset");
        QTest::newRow("exactly three at their narrowest") << 560 << 3 << 160 << 24;
        QTest::newRow("three grown to their widest") << 700 << 3 << 200 << 34;
        // 735 − 632 = 103 leaves half a pixel over, and the inset of 51 shows it is cut. Four
        // cells would need 4 × 160 + 3 × 16 + 48 = 736.
        QTest::newRow("just short of four") << 735 << 3 << 200 << 51;
        QTest::newRow("four at their narrowest") << 736 << 4 << 160 << 24;
        // One cell of 200 in 300 leaves 100, so 50 a side.
        QTest::newRow("one, centred") << 300 << 1 << 200 << 50;
        // Below one narrowest cell, the cell takes what the 24-pixel insets leave: 100 − 48 = 52.
        QTest::newRow("narrower than one cell") << 100 << 1 << 52 << 24;
    }
    void columnsAdaptToTheWidth()
    {
        QFETCH(int, width);
        const LibraryGridView::Columns columns = LibraryGridView::columnsFor(width);
        QTEST(columns.count, "columns");
        QTEST(columns.cellWidth, "cellWidth");
        QTEST(columns.leftInset, "leftInset");
    }

    // Three columns fit but not four: the cells grow up to 200 pixels, 16
    // apart, and the grid sits in the middle.
    void theGridLaysOutItsColumns()
    {
        // Adding the scroll bar's extent to the width leaves 700 pixels for the cells, matching
        // the 700 row of the columns table.
        const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        Pane pane(7, QSize(700 + extent, 640));
        QCOMPARE(pane.grid()->width(), 700 + extent);
        QCOMPARE(pane.grid()->columns().count, 3);
        // Cell rects come in viewport coordinates; mapping them to the grid makes the left edge
        // comparable with the table's inset.
        const auto atGrid = [&](int row) {
            const QRect rect = pane.cell(row);
            return QRect(pane.grid()->viewport()->mapTo(pane.grid(), rect.topLeft()), rect.size());
        };
        for (int row = 0; row < 7; ++row)
            QCOMPARE(atGrid(row).width(), 200);
        QCOMPARE(atGrid(0).left(), 34);
        // QRect::right() is the last pixel, one less than left + width, hence the + 1 before the
        // 16-pixel gap.
        QCOMPARE(atGrid(1).left(), atGrid(0).right() + 1 + 16);
        QCOMPARE(atGrid(2).left(), atGrid(1).right() + 1 + 16);
        // The fourth starts the next row, 16 below the first.
        QCOMPARE(atGrid(3).left(), atGrid(0).left());
        QCOMPARE(atGrid(3).top(), atGrid(0).bottom() + 1 + 16);
        QCOMPARE(atGrid(6).top(), atGrid(3).bottom() + 1 + 16);
        QCOMPARE(atGrid(0).height(), pane.grid()->cellDelegate()->cellHeight());
    }

    void aFolderOfManyOpensWithOnlyTheVisibleCellsAskedFor()
    {
        // Started empty, with the view dropped, so the 120 files and their cached stills exist
        // before the pane first reads the folder.
        Pane pane(0);
        pane.view.reset();
        for (int n = 1; n <= 120; ++n) {
            QFile file(pane.video(n));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            pane.cacheStill(n);
        }
        pane.rig.state->refreshLibrary();
        pane.open();
        const QList<int> visible = pane.grid()->visibleRows();
        QVERIFY(!visible.isEmpty());
        // Fewer than 30 of 120 rows on screen shows the check covers a real subset. On failure the
        // message prints the count.
        QVERIFY2(visible.size() < 30, qPrintable(QString::number(visible.size())));
        for (int row = 0; row < pane.model()->rowCount(); ++row) {
            const bool shown = visible.contains(row);
            QCOMPARE(pane.model()->wasRequested(row), shown);
            // A cached still comes at once; the others were never read.
            QCOMPARE(pane.model()->item(row).thumbnail.has_value(), shown);
        }

        // Scrolled to the end, the last cells get theirs; nothing in between does.
        pane.grid()->verticalScrollBar()->setValue(pane.grid()->verticalScrollBar()->maximum());
        pane.settle();
        const int last = pane.model()->rowCount() - 1;
        QVERIFY(pane.grid()->visibleRows().contains(last));
        QVERIFY(pane.model()->item(last).thumbnail);
        // Row 60 lies between the first screen and the last, so scrolling straight to the end must
        // not have asked for it.
        QVERIFY(!pane.model()->wasRequested(60));
    }

    // Until a still exists the cell shows a small progress indicator; a video
    // that gives none stops it.
    void stillsArriveOrStopTheIndicator()
    {
        Pane pane(0);
        pane.view.reset();
        const QString good = pane.rig.folder + QStringLiteral("/good.mp4");
        // A generated clip that decodes, next to a file of plain text that cannot.
        QVERIFY(VideoFixtures::testPattern(good, 64, 36, 65, 1));
        QFile broken(pane.rig.folder + QStringLiteral("/broken.mp4"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a video");
        broken.close();
        pane.rig.state->refreshLibrary();
        pane.open();
        LibraryGridModel *model = pane.model();
        QCOMPARE(model->rowCount(), 2);
        // Rows sort by file name, so broken.mp4 is row 0 and good.mp4 is row 1.
        QCOMPARE(model->item(0).filename, QStringLiteral("broken.mp4"));
        // Until the still is made the cell spins (a quick machine may have it already).
        if (model->stillState(1) != LibraryGridModel::StillState::shown) {
            QCOMPARE(model->stillState(1), LibraryGridModel::StillState::loading);
            QVERIFY(pane.grid()->isSpinning());
        }

        // Waits for both outcomes together: the broken file ends unavailable, and the good one
        // shows a still and reports a running time.
        QTRY_VERIFY_WITH_TIMEOUT(model->stillState(0) == LibraryGridModel::StillState::unavailable
                                     && model->stillState(1) == LibraryGridModel::StillState::shown
                                     && model->data(model->index(1), LibraryGridModel::DurationRole).isValid(),
                                 ioBoundMs);
        // 65 seconds read as 1:05; a file without a running time has no badge.
        QCOMPARE(LibraryCellDelegate::durationText(
                     model->data(model->index(1), LibraryGridModel::DurationRole).toDouble()),
                 QStringLiteral("1:05"));
        QVERIFY(!model->data(model->index(0), LibraryGridModel::DurationRole).isValid());
        // Asking again once every still is settled must not start the indicator anew.
        pane.grid()->requestVisibleDetails();
        QVERIFY(!pane.grid()->isSpinning());
    }

    // Badges show whole minutes and seconds with fractions dropped, so 59.9 gives 0:59. 3600 gives
    // 60:00 because no hour field is used, and negative input shows 0:00.
    void durationBadgeText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("65 s") << 65.0 << QStringLiteral("1:05");
        QTest::newRow("a fraction is cut") << 59.9 << QStringLiteral("0:59");
        QTest::newRow("nothing") << 0.0 << QStringLiteral("0:00");
        QTest::newRow("negative") << -3.0 << QStringLiteral("0:00");
        QTest::newRow("an hour stays in minutes") << 3600.0 << QStringLiteral("60:00");
    }
    void durationBadgeText()
    {
        QFETCH(double, seconds);
        QTEST(LibraryCellDelegate::durationText(seconds), "text");
    }

    void thePlayBadgeFollowsThePlayingVideo()
    {
        Pane pane(4);
        LibraryGridModel *model = pane.model();
        // Collects the rows whose PlayingRole is true; exactly one is expected at a time.
        const auto playing = [&] {
            QList<int> rows;
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->data(model->index(row), LibraryGridModel::PlayingRole).toBool())
                    rows.append(row);
            }
            return rows;
        };
        QCOMPARE(playing(), QList<int>{0});
        pane.rig.state->nextVideo();
        QCOMPARE(playing(), QList<int>{1});
        // Play on the last cell selects it at once.
        pane.click(3, Action::play);
        QCOMPARE(playing(), QList<int>{3});
        // The click is stored at once as currentIndex. The rig has then recorded two forced ticks,
        // one after nextVideo and one after the click.
        QCOMPARE(pane.rig.document().value(QStringLiteral("currentIndex")).toInt(), 3);
        QCOMPARE(pane.rig.forcedTicks.size(), 2);
    }

    void hoveringThePictureDarkensItAndShowsTheButtons()
    {
        Pane pane(3);
        // The first opening's try at the empty clip ends before its still
        // turns up in the cache, as a generation of it would have left it.
        QTRY_VERIFY_WITH_TIMEOUT(!pane.rig.state->isLoadingThumbnail(QUrl::fromLocalFile(pane.video(1))), ioBoundMs);
        // A light grey still makes the darkening on hover large enough to measure.
        pane.cacheStill(1, QColor(0xe0, 0xe0, 0xe0));
        pane.rig.state->refreshLibrary();
        // Reopening makes the pane read the cached still, which the check below requires.
        pane.view.reset();
        pane.open();
        QVERIFY(pane.model()->item(0).thumbnail);
        QWidget *viewport = pane.grid()->viewport();
        const QRect picture = LibraryCellDelegate::pictureRect(pane.cell(0));
        const double plain = meanLightness(viewport->grab().toImage(), picture);

        QTest::mouseMove(viewport, picture.center() + QPoint(30, 30));
        QCOMPARE(pane.grid()->hoveredRow(), 0);
        const double hovered = meanLightness(viewport->grab().toImage(), picture);
        // Lightness runs from 0 to 1, so hover must lower the average by more than 0.15. On
        // failure the message gives both values.
        QVERIFY2(hovered < plain - 0.15, qPrintable(QStringLiteral("%1 -> %2").arg(plain).arg(hovered)));

        // Over the name, below the picture, the cell is not hovered.
        QTest::mouseMove(viewport, pane.view->grid()->cellDelegate()->nameRect(pane.cell(0)).center());
        QCOMPARE(pane.grid()->hoveredRow(), -1);
        // Exact equality shows that leaving the picture restores the plain drawing.
        QCOMPARE(meanLightness(viewport->grab().toImage(), picture), plain);
    }

    void revealShowsTheFileInTheFileManager()
    {
        Pane pane(3);
        // Row 1 holds the second clip.
        pane.click(1, Action::reveal);
        QCOMPARE(pane.rig.workspace.revealed, QStringList{pane.video(2)});
        // Reveal must not raise the trash question; the view may never have created the dialog at
        // all.
        QVERIFY(!pane.view->trashConfirmation() || !pane.view->trashConfirmation()->isVisible());
    }

    void trashAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancel keeps the file") << false;
        QTest::newRow("move to trash removes it") << true;
    }
    void trashAsksFirst()
    {
        QFETCH(bool, confirm);
        Pane pane(3);
        // Row 2 holds clip3.mp4.
        pane.click(2, Action::trash);
        QMessageBox *question = pane.view->trashConfirmation();
        QVERIFY(question && question->isVisible());
        QCOMPARE(question->text(), QStringLiteral("Move clip3.mp4 to Trash?"));
        QCOMPARE(pane.view->pendingDelete()->filename, QStringLiteral("clip3.mp4"));
        QStringList buttons;
        for (QAbstractButton *button : question->buttons())
            buttons.append(button->text());
        // Sorted before comparing because a message box orders its buttons by the style. The
        // button to click is then found by its text.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Move to Trash")}));
        QAbstractButton *answer = nullptr;
        for (QAbstractButton *button : question->buttons()) {
            if (button->text() == (confirm ? QStringLiteral("Move to Trash") : QStringLiteral("Cancel")))
                answer = button;
        }
        answer->click();
        // Either answer clears the pending deletion; only confirming moves the file through the
        // workspace and drops its row from the grid.
        QVERIFY(!pane.view->pendingDelete());
        QCOMPARE(QFile::exists(pane.video(3)), !confirm);
        QCOMPARE(pane.rig.workspace.trashed, confirm ? QStringList{pane.video(3)} : QStringList{});
        QCOMPARE(pane.model()->rowCount(), confirm ? 2 : 3);
    }

    void leavingThePaneDropsAPendingDeletion()
    {
        Pane pane(2);
        pane.click(0, Action::trash);
        QVERIFY(pane.view->pendingDelete());
        // Destroying the view while the question is open must leave clip1.mp4 where it is.
        pane.view.reset();
        QVERIFY(QFile::exists(pane.video(1)));
        QVERIFY(pane.rig.workspace.trashed.isEmpty());
    }

    void anEmptyFolderShowsTheHint()
    {
        Pane pane(0);
        QVERIFY(pane.view->emptyCaption()->isVisible());
        QCOMPARE(pane.view->emptyCaption()->text(),
                 QStringLiteral("No videos found. Add some with \u201cAdd Videos\u2026\u201d above."));
        QVERIFY(!pane.grid()->isVisible());
        // fullText is the label's whole path, before any eliding.
        QCOMPARE(pane.view->folderLabel()->fullText(), pane.rig.folder);
    }

    void chooseFolderShowsTheOtherFolder()
    {
        Pane pane(2);
        const QString other = pane.rig.paths.homeDir() + QStringLiteral("/Other");
        QDir().mkpath(other);
        // Each QFile is created empty on opening and closed when it leaves scope. notes.txt is not
        // a video, so three rows are expected, with a.mov first.
        for (const char *name : {"a.mov", "b.m4v", "c.mp4", "notes.txt"}) {
            QFile file(other + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        pane.rig.dialogs.folderAnswer = other;
        pane.view->chooseFolderButton()->click();
        // The chooser starts in the current folder.
        QCOMPARE(pane.rig.dialogs.folderStarts, QStringList{pane.rig.folder});
        QCOMPARE(pane.view->folderLabel()->fullText(), other);
        QCOMPARE(pane.model()->rowCount(), 3);
        QCOMPARE(pane.model()->item(0).filename, QStringLiteral("a.mov"));
    }

    // A large file is copied in the background with its progress shown; the
    // grid has it when it is in the folder.
    void addVideosShowsTheCopyProgress()
    {
        Pane pane(1);
        QTemporaryDir source;
        const QString big = source.path() + QStringLiteral("/big clip.mp4");
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Just over three progress steps, so at least three copyProgress signals are expected.
        QVERIFY(file.resize(3 * VideoCopier::progressStep + 12345));
        file.close();
        pane.rig.dialogs.filesAnswer = {big};
        QSignalSpy progress(pane.rig.state.get(), &AppState::copyProgress);
        // copyingChanged fires once when copying starts and once when it ends, hence the wait for
        // two.
        QSignalSpy copying(pane.rig.state.get(), &AppState::copyingChanged);
        pane.view->addVideosButton()->click();
        // The copy row shows as soon as the click starts the copy, before any progress arrives.
        QVERIFY(pane.view->copyRow()->isVisible());
        QVERIFY(progress.wait(ioBoundMs));
        QCOMPARE(pane.view->copyLabel()->text(), QStringLiteral("Copying big clip.mp4 (1 of 1)\u2026"));
        QTRY_COMPARE_WITH_TIMEOUT(copying.size(), 2, ioBoundMs);
        QVERIFY(!pane.view->copyRow()->isVisible());
        QVERIFY(progress.size() >= 3);
        QCOMPARE(pane.model()->rowCount(), 2);
        QCOMPARE(pane.model()->item(0).filename, QStringLiteral("big clip.mp4"));
    }

    void copyingText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one file") << QStringLiteral("a.mp4") << 1 << 1 << QStringLiteral("Copying a.mp4 (1 of 1)\u2026");
        // A copy that had to take a new name reports that new name.
        QTest::newRow("renamed on the way") << QStringLiteral("a (2).mp4") << 2 << 3
                                            << QStringLiteral("Copying a (2).mp4 (2 of 3)\u2026");
    }
    void copyingText()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        QFETCH(int, count);
        CopyProgress progress;
        progress.fileName = name;
        progress.fileNumber = number;
        progress.fileCount = count;
        QTEST(LibrarySettingsView::copyingText(progress), "text");
    }
};

QTEST_MAIN(LibraryPaneTest)
#include "tst_library_pane.moc"
