/*
 * A button painted as a rounded well of the current colour that opens an alpha-capable colour
 * dialog when clicked. The dialog's choice both updates the well and is emitted as colorChosen,
 * while setColor only updates the well.
 */
#include "settings/ColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>

namespace orvella {

ColorWell::ColorWell(QWidget *parent)
    : QAbstractButton(parent)
{
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(tr("Custom color"));
    setToolTip(tr("Custom color"));
    connect(this, &QAbstractButton::clicked, this, &ColorWell::openDialog);
}

void ColorWell::setColor(const QColor &color)
{
    if (color == current)
        return;
    current = color;
    update();
}

void ColorWell::openDialog()
{
    // The dialog is built on the first click, parented to the well, and reused afterwards; each
    // opening re-seeds it with the current colour.
    if (!picker) {
        picker = new QColorDialog(this);
        picker->setOption(QColorDialog::ShowAlphaChannel);
        picker->setWindowTitle(tr("Accent Color"));
        connect(picker, &QColorDialog::colorSelected, this, [this](const QColor &chosen) {
            setColor(chosen);
            Q_EMIT colorChosen(chosen);
        });
    }
    picker->setCurrentColor(current);
    picker->open();
}

void ColorWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    QColor frame = pal.color(QPalette::WindowText);
    frame.setAlphaF(0.25);
    QPainterPath outer;
    // The half-pixel inset puts the 1-pixel frame on whole pixels; the fill is inset 4 pixels, so
    // the default 44×24 well shows a 36×16 swatch.
    outer.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.fillPath(outer, pal.color(QPalette::Button));
    painter.setPen(QPen(frame, 1));
    painter.drawPath(outer);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 3, 3);
    painter.fillPath(inner, current);
    if (hasFocus()) {
        QColor ring = pal.color(QPalette::Highlight);
        ring.setAlphaF(0.6);
        painter.setPen(QPen(ring, 2));
        painter.drawPath(outer);
    }
}

} // namespace orvella
