#pragma once

#include <QCache>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <optional>

namespace orvella {

// Draws one video of the Library pane's grid: the picture area (the still,
// cropped to fill, or a small progress indicator until it exists), the play
// badge on the video that plays, the running time in the corner, and while
// the pointer is over the picture a dark layer with play, reveal and trash;
// under it the file name, shortened in the middle.
class LibraryCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Action { play, reveal, trash };
    Q_ENUM(Action)

    static constexpr int pictureHeight = 100;
    static constexpr int nameSpacing = 6;
    static constexpr int actionButtonSize = 24;
    static constexpr int actionSpacing = 14;

    explicit LibraryCellDelegate(QObject *parent = nullptr);

    // Every cell is this wide (the grid decides) and as high as the picture
    // and one line of the name.
    void setCellWidth(int width);
    int cellWidth() const { return width; }
    int cellHeight() const;

    void setHoveredRow(int row) { hovered = row; }
    int hoveredRow() const { return hovered; }
    void setSpinnerPhase(int phase) { spinnerPhase = phase; }

    // Within a cell's rectangle.
    static QRect pictureRect(const QRect &cell);
    QRect nameRect(const QRect &cell) const;
    static QRect actionRect(const QRect &picture, Action action);
    // The action under `pos` in a hovered cell, if any.
    static std::optional<Action> actionAt(const QRect &cell, const QPoint &pos);

    // "%d:%02d" of whole seconds; negative reads as 0:00.
    static QString durationText(double seconds);
    static QFont nameFont(const QFont &base);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QPixmap filled(const QImage &image, const QSize &size, qreal ratio) const;

    int width = 160;
    int hovered = -1;
    int spinnerPhase = 0;
    // Stills scaled to the picture area; a scroll redraws them often.
    mutable QCache<QString, QPixmap> scaled{256};
};

} // namespace orvella
