/*
 * Draws a fixed-size round button filled with one colour. The owner sets a marked flag that draws
 * a ring in the text colour, and keyboard focus adds a faint highlight ring.
 */
#include "settings/ColorSwatchButton.h"

#include <QPainter>

namespace orvella {

ColorSwatchButton::ColorSwatchButton(const QColor &color, const QString &name, QWidget *parent)
    : QAbstractButton(parent)
    , swatch(color)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    // Tab focus only: a mouse click does not give the swatch focus, so clicking does not draw the
    // focus ring.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(name);
    setToolTip(name);
}

void ColorSwatchButton::setMarked(bool value)
{
    // An unchanged flag schedules no repaint.
    if (marked == value)
        return;
    marked = value;
    update();
}

void ColorSwatchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(swatch);
    painter.drawEllipse(disc);
    if (marked) {
        // Drawn inside the edge, so a marked swatch is no larger than the others.
        painter.setPen(QPen(palette().color(QPalette::WindowText), ringWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(disc.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
    }
    if (hasFocus()) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.6);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the 1.5 pen width, so the focus stroke stays inside the widget's
        // rectangle.
        painter.drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

} // namespace orvella
