#pragma once

#include <QColor>
#include <QRectF>
#include <QTimer>
#include <QWidget>

class QPainter;

namespace orvella {

// The small spinning progress indicator: spokes that fade around a circle.
// It turns only while it is visible.
class ActivityIndicator : public QWidget
{
    Q_OBJECT
public:
    static constexpr int spokes = 8;
    static constexpr int frameMs = 90;

    explicit ActivityIndicator(QWidget *parent = nullptr);

    bool isTurning() const { return timer.isActive(); }

    QSize sizeHint() const override { return QSize(16, 16); }

    // Draws the indicator at `phase` (0 .. spokes - 1) into `rect`; the
    // delegates of item views use it for cells of their own.
    static void paint(QPainter &painter, const QRectF &rect, int phase, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer timer;
    int phase = 0;
};

} // namespace orvella
