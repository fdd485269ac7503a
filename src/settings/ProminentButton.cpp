/*
 * Paints its own leading button: a rounded rectangle filled with the palette's highlight colour,
 * darker while pressed and lighter under the mouse when enabled, faded when disabled, with a
 * half-transparent ring when focused, and the text centred on top in the highlighted-text colour.
 */
#include "settings/ProminentButton.h"

#include <QPainter>
#include <QPainterPath>

namespace orvella {

ProminentButton::ProminentButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QSize ProminentButton::sizeHint() const
{
    // The text's width plus 14 pixels on each side, and its line height plus 6 above and below;
    // with the fixed size policy this is the button's size.
    return QSize(fontMetrics().horizontalAdvance(text()) + 28, fontMetrics().height() + 12);
}

void ProminentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    QColor fill = pal.color(QPalette::Active, QPalette::Highlight);
    if (isDown())
        fill = fill.darker(115);
    else if (underMouse() && isEnabled())
        fill = fill.lighter(108);
    QColor ink = pal.color(QPalette::Active, QPalette::HighlightedText);
    if (!isEnabled()) {
        fill.setAlphaF(0.35);
        ink.setAlphaF(0.7);
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, fill);
    if (hasFocus()) {
        QColor ring = pal.color(QPalette::Highlight);
        ring.setAlphaF(0.5);
        painter.setPen(QPen(ring, 2));
        painter.drawPath(shape);
    }
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace orvella
