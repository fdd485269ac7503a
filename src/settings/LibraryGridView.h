#pragma once

#include "settings/LibraryCellDelegate.h"

#include <QListView>
#include <QTimer>

namespace orvella {

class LibraryGridModel;

// The Library pane's grid: as many columns of 160 to 200 pixels as the width
// allows, 16 between them and between the rows, centred with 24 pixels on
// either side. Only the cells on screen are drawn, and only their videos are
// asked for a still and a running time, when they first come into view.
class LibraryGridView : public QListView
{
    Q_OBJECT
public:
    static constexpr int minimumCellWidth = 160;
    static constexpr int maximumCellWidth = 200;
    static constexpr int spacing = 16;
    static constexpr int sidePadding = 24;
    static constexpr int bottomPadding = 24;

    struct Columns
    {
        int count = 1;
        int cellWidth = minimumCellWidth;
        int leftInset = 0; // from the left edge of the available width to the first cell
    };
    // The adaptive columns for a width (padding included).
    static Columns columnsFor(int width);

    explicit LibraryGridView(LibraryGridModel &model, QWidget *parent = nullptr);

    LibraryCellDelegate *cellDelegate() const { return delegate; }
    const Columns &columns() const { return current; }
    int hoveredRow() const { return delegate->hoveredRow(); }

    // The rows whose cells are on screen now.
    QList<int> visibleRows() const;
    // Asks for the details of the cells on screen; runs on its own after
    // scrolls, resizes and list changes, coalesced into one per event-loop turn.
    void requestVisibleDetails();
    // Whether such a request waits for the event loop (tests settle on it).
    bool hasScheduledRequest() const { return requestScheduled; }

    // Whether the progress indicators of cells on screen are turning.
    bool isSpinning() const { return spinner.isActive(); }

Q_SIGNALS:
    void actionTriggered(int row, orvella::LibraryCellDelegate::Action action);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutColumns();
    void scheduleRequest();
    void hoverAt(const QPoint &pos);
    void setHovered(int row);
    void spin();

    LibraryGridModel &gridModel;
    LibraryCellDelegate *delegate;
    Columns current;
    QTimer spinner;
    int spinnerPhase = 0;
    bool requestScheduled = false;
    int savedScroll = 0;
};

} // namespace orvella
