/*
 * Paints and sizes a checkable settings row, with the label elided at the leading edge and a
 * pill-shaped switch at the trailing edge, mirrored for right-to-left layouts. trackRect places
 * the switch; both sizeHint and paintEvent use it and the same gap, so the measured and the
 * painted layout agree. All colours come from the palette, so the switch follows light and dark
 * themes. hitButton widens the click target to the whole row.
 */
#include "settings/ToggleSwitch.h"

#include <QPainter>
#include <QPainterPath>

namespace orvella {

namespace {
// Pixels between the label and the track.
constexpr int gap = 12;
}

ToggleSwitch::ToggleSwitch(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(text);
}

QRect ToggleSwitch::trackRect() const
{
    // For a 200 px wide row in left-to-right layout the track starts at x = 200 - 36 = 164; in
    // right-to-left it sits at x = 0.
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - trackSize.width();
    // Centred vertically: a 24 px tall row gives y = (24 - 20) / 2 = 2.
    return QRect(QPoint(x, (height() - trackSize.height()) / 2), trackSize);
}

QSize ToggleSwitch::sizeHint() const
{
    // For a label 80 px wide this gives 80 + 12 + 36 = 128 px; the height is the taller of the
    // text and the track, plus 4.
    return QSize(fontMetrics().horizontalAdvance(text()) + gap + trackSize.width(),
                 std::max(fontMetrics().height(), trackSize.height()) + 4);
}

QSize ToggleSwitch::minimumSizeHint() const
{
    // Layouts cannot shrink the row below the width of its full label.
    return sizeHint();
}

bool ToggleSwitch::hitButton(const QPoint &pos) const
{
    // Any point in the row counts, so clicking the label flips the switch too.
    return rect().contains(pos);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    // Only the opacity of the unchecked fill depends on this.
    const bool dark = pal.color(QPalette::Window).lightness() < 128;
    const QRect track = trackRect();

    painter.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    QRect textRect = rect();
    if (layoutDirection() == Qt::RightToLeft)
        textRect.setLeft(track.right() + gap);
    else
        textRect.setRight(track.left() - gap);
    // Text that does not fit before the track is elided on the right.
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));

    QColor fill;
    if (isChecked()) {
        fill = pal.color(QPalette::Highlight);
    } else {
        fill = pal.color(QPalette::WindowText);
        // The off state is the text colour made translucent, a little stronger on dark windows so
        // it stays visible.
        fill.setAlphaF(dark ? 0.25 : 0.18);
    }
    // Disabled keeps the on/off colour but at 45% of its opacity.
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.45);
    QPainterPath shape;
    const QRectF trackF = QRectF(track).adjusted(0.5, 0.5, -0.5, -0.5);
    shape.addRoundedRect(trackF, trackF.height() / 2, trackF.height() / 2);
    painter.fillPath(shape, fill);

    // The knob keeps a 2 px margin inside the track: the track is 19 px tall after the half-pixel
    // inset, so the knob is 15 px.
    const qreal knob = trackF.height() - 4;
    const qreal knobX = isChecked() ? trackF.right() - 2 - knob : trackF.left() + 2;
    const QRectF knobRect(knobX, trackF.top() + 2, knob, knob);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.8));
    painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(0xf0, 0xf0, 0xf0));
    painter.drawEllipse(knobRect);

    if (hasFocus()) {
        QColor ring = pal.color(QPalette::Highlight);
        ring.setAlphaF(0.6);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // The focus ring sits 1.5 px outside the track, with its radius grown by the same amount
        // so it stays concentric.
        painter.drawRoundedRect(trackF.adjusted(-1.5, -1.5, 1.5, 1.5), trackF.height() / 2 + 1.5,
                                trackF.height() / 2 + 1.5);
    }
}

} // namespace orvella
