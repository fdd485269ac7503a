/*
 * Shows the grid model in a wrapping icon-mode QListView whose columns it computes itself:
 * layoutColumns() turns the width into a column count and cell width, then sets the delegate's
 * width, the grid size and the viewport margins. Scrolls, resizes, showing and model resets
 * schedule one zero-delay request that asks the model for the details of the visible rows and runs
 * the spinner timer while any of them is loading. Each tick advances the delegate's phase and
 * repaints only those pictures. The hovered row lives in the delegate, and a left release on an
 * action button emits actionTriggered.
 */
#include "settings/LibraryGridView.h"

#include "settings/ActivityIndicator.h"
#include "settings/LibraryGridModel.h"

#include <QMouseEvent>
#include <QScrollBar>

namespace orvella {

LibraryGridView::Columns LibraryGridView::columnsFor(int width)
{
    // Width 800 leaves 752: count (752 + 16) / 176 = 4, share (752 - 48) / 4 = 176, used 752,
    // inset 24. Width 300 leaves 252: one column, capped at 200, inset 24 + 26 = 50.
    const int available = std::max(1, width - 2 * sidePadding);
    Columns result;
    result.count = std::max(1, (available + spacing) / (minimumCellWidth + spacing));
    const int share = (available - spacing * (result.count - 1)) / result.count;
    result.cellWidth = std::clamp(share, 1, maximumCellWidth);
    const int used = result.count * result.cellWidth + spacing * (result.count - 1);
    // Space is left over only when the maximum width caps the cells, and it is split evenly on
    // both sides.
    result.leftInset = sidePadding + std::max(0, available - used) / 2;
    return result;
}

LibraryGridView::LibraryGridView(LibraryGridModel &model, QWidget *parent)
    : QListView(parent)
    , gridModel(model)
    , delegate(new LibraryCellDelegate(this))
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(24);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setItemDelegate(delegate);
    setModel(&gridModel);

    spinner.setInterval(ActivityIndicator::frameMs);
    connect(&spinner, &QTimer::timeout, this, &LibraryGridView::spin);

    // The list itself changes: keep the place the user scrolled to.
    connect(&gridModel, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { savedScroll = verticalScrollBar()->value(); });
    // Rows may differ after a reset, so hover is cleared; the layout runs now so the scroll bar
    // has its new range before the saved position is put back.
    connect(&gridModel, &QAbstractItemModel::modelReset, this, [this] {
        setHovered(-1);
        executeDelayedItemsLayout();
        verticalScrollBar()->setValue(savedScroll);
        scheduleRequest();
    });
}

void LibraryGridView::layoutColumns()
{
    // The scroll bar's width is subtracted whether or not it shows.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int outer = width() - 2 * frameWidth();
    // The number of columns never depends on whether the scroll bar shows,
    // so showing it cannot change the rows and hide it again.
    const Columns next = columnsFor(outer - extent);
    // Each column takes one grid square, the cell plus the spacing.
    const int gridWidth = next.count * (next.cellWidth + spacing);
    // Each cell sits in the middle of its grid square, half the spacing on either side.
    const int left = std::max(0, next.leftInset - spacing / 2);
    // The list lays out in the width it would have with a scroll bar, and
    // starts a new row when a cell would reach its last pixel: leave it the
    // columns, the scroll bar and a little more, never room for one more column.
    const int right = std::max(0, outer - left - gridWidth - extent - spacing / 2);
    if (viewportMargins() != QMargins(left, 0, right, 0))
        setViewportMargins(left, 0, right, 0);
    // Grid size and delegate width change only when the columns do, or on the first pass while no
    // grid size is set.
    if (next.cellWidth != current.cellWidth || next.count != current.count || gridSize().isEmpty()) {
        current = next;
        delegate->setCellWidth(current.cellWidth);
        setGridSize(QSize(current.cellWidth + spacing, delegate->cellHeight() + spacing));
    }
    current.leftInset = next.leftInset;
}

void LibraryGridView::resizeEvent(QResizeEvent *event)
{
    // Columns and margins are set before the base class lays out for the new size.
    layoutColumns();
    QListView::resizeEvent(event);
    scheduleRequest();
}

void LibraryGridView::updateGeometries()
{
    QListView::updateGeometries();
    // Room below the last row, as below the rest of the pane.
    QScrollBar *bar = verticalScrollBar();
    // Only when the list scrolls: adds bottomPadding less the spacing already under the last grid
    // square, 24 - 16 = 8 more pixels.
    if (bar->maximum() > 0)
        bar->setMaximum(bar->maximum() + bottomPadding - spacing);
}

void LibraryGridView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // The content moved under a still pointer, so the hovered cell is worked out again from the
    // cursor.
    hoverAt(viewport()->mapFromGlobal(QCursor::pos()));
    scheduleRequest();
}

void LibraryGridView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    layoutColumns();
    scheduleRequest();
}

// Checks every row of the model, so the cost grows with the list.
QList<int> LibraryGridView::visibleRows() const
{
    QList<int> rows;
    const QRect area = viewport()->rect();
    const int count = gridModel.rowCount();
    for (int row = 0; row < count; ++row) {
        if (visualRect(gridModel.index(row)).intersects(area))
            rows.append(row);
    }
    return rows;
}

void LibraryGridView::scheduleRequest()
{
    // Further calls before the zero-delay timer fires are dropped, so one pass serves them all.
    if (requestScheduled)
        return;
    requestScheduled = true;
    QTimer::singleShot(0, this, [this] {
        requestScheduled = false;
        requestVisibleDetails();
    });
}

void LibraryGridView::requestVisibleDetails()
{
    // A hidden view asks for nothing; showEvent() schedules a new request.
    if (!isVisible())
        return;
    // Pending layout runs first so visualRect() matches what is on screen.
    executeDelayedItemsLayout();
    bool waiting = false;
    for (const int row : visibleRows()) {
        gridModel.requestDetails(row);
        // Checked after asking, since a cached still can already be in place by then.
        waiting = waiting || gridModel.stillState(row) == LibraryGridModel::StillState::loading;
    }
    if (waiting && !spinner.isActive())
        spinner.start();
    else if (!waiting)
        spinner.stop();
}

void LibraryGridView::spin()
{
    // The phase wraps at the indicator's number of spokes.
    spinnerPhase = (spinnerPhase + 1) % ActivityIndicator::spokes;
    delegate->setSpinnerPhase(spinnerPhase);
    bool waiting = false;
    for (const int row : visibleRows()) {
        if (gridModel.stillState(row) != LibraryGridModel::StillState::loading)
            continue;
        waiting = true;
        // Only the picture area is repainted, not the name under it.
        viewport()->update(LibraryCellDelegate::pictureRect(visualRect(gridModel.index(row))));
    }
    // Stops once no visible cell is loading; only requestVisibleDetails() starts it again.
    if (!waiting)
        spinner.stop();
}

void LibraryGridView::hoverAt(const QPoint &pos)
{
    const QModelIndex index = indexAt(pos);
    // indexAt() covers the whole cell, so also checking the picture rectangle leaves the name and
    // the margins unhovered.
    const bool overPicture = index.isValid() && viewport()->rect().contains(pos)
        && LibraryCellDelegate::pictureRect(visualRect(index)).contains(pos);
    setHovered(overPicture ? index.row() : -1);
}

void LibraryGridView::setHovered(int row)
{
    const int before = delegate->hoveredRow();
    if (row == before)
        return;
    delegate->setHoveredRow(row);
    for (const int changed : {before, row}) {
        // The range check covers an old row that a reset may have removed.
        if (changed >= 0 && changed < gridModel.rowCount())
            viewport()->update(visualRect(gridModel.index(changed)));
    }
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void LibraryGridView::mouseMoveEvent(QMouseEvent *event)
{
    hoverAt(event->position().toPoint());
}

void LibraryGridView::mousePressEvent(QMouseEvent *event)
{
    // Cells are not selected or dragged; only their buttons act.
    event->accept();
}

void LibraryGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void LibraryGridView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Only the left button triggers actions; other releases are still accepted.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // Hover is recomputed at the release point, so the row is right even without a move before the
    // click.
    hoverAt(pos);
    const int row = delegate->hoveredRow();
    if (row < 0)
        return;
    // A release on the picture but outside the three buttons does nothing.
    if (const auto action = LibraryCellDelegate::actionAt(visualRect(gridModel.index(row)), pos))
        Q_EMIT actionTriggered(row, *action);
}

void LibraryGridView::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    // Leaving the view clears hover and puts back the arrow cursor.
    setHovered(-1);
}

} // namespace orvella
