/*
 * Draws a ring of spokes whose opacity fades behind one leading spoke, and moves that spoke on a
 * timer. The constructor connects the timer to step the phase and repaint; the show and hide
 * handlers start and stop it, so the phase moves only while the widget is visible. paint is static
 * and takes the phase as an argument, so a caller that keeps its own phase can draw the same
 * frame.
 */
#include "settings/ActivityIndicator.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace orvella {

ActivityIndicator::ActivityIndicator(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    setAccessibleName(tr("In progress"));
    timer.setInterval(frameMs);
    connect(&timer, &QTimer::timeout, this, [this] {
        // Wraps at spokes: with 8 spokes the phase runs 0 to 7, then back to 0.
        phase = (phase + 1) % spokes;
        update();
    });
}

void ActivityIndicator::paint(QPainter &painter, const QRectF &rect, int phase, const QColor &color)
{
    const qreal side = std::min(rect.width(), rect.height());
    const QPointF centre = rect.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the phase is the darkest; the ones behind it fade.
        const int age = (phase - i + spokes) % spokes;
        QColor spoke = color;
        // Age 0 keeps the full alpha; with 8 spokes, age 7 keeps 1 - 0.8 * 7 / 7 = 0.2 of it, so
        // the oldest spoke is faint but still visible.
        spoke.setAlphaF(color.alphaF() * (1.0 - 0.8 * age / double(spokes - 1)));
        painter.setPen(QPen(spoke, std::max(1.5, side / 9), Qt::SolidLine, Qt::RoundCap));
        // Subtracting pi / 2 puts spoke 0 at the top, and because Qt's y axis points down, higher
        // indexes go clockwise.
        const qreal angle = 2 * std::numbers::pi * i / spokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * side * 0.24, centre + direction * side * 0.44);
    }
    painter.restore();
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), phase, palette().color(QPalette::WindowText));
}

void ActivityIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    timer.start();
}

void ActivityIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    timer.stop();
}

} // namespace orvella
