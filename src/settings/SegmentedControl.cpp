/*
 * Keeps labelled segments with integer values and the index of the selected one, slices the
 * widget's width among them and paints them itself. setCurrentIndex and setCurrentValue change the
 * selection silently. Clicks and the Left/Right keys go through choose, which alone emits
 * activated. Painting, hit testing and the focus ring all take their geometry from segmentRect, so
 * they agree.
 */
#include "settings/SegmentedControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace orvella {
namespace {

constexpr int segmentPadding = 10;
constexpr int controlHeightExtra = 10;

bool isDark(const QPalette &palette)
{
    // A window colour with lightness below 128 out of 255 counts as dark; this switches the track,
    // border, shadow and selected fill.
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace

SegmentedControl::SegmentedControl(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void SegmentedControl::addSegment(const QString &label, int value)
{
    segments.append({label, value});
    updateGeometry();
    update();
}

QString SegmentedControl::label(int index) const
{
    return index >= 0 && index < segments.size() ? segments.at(index).label : QString();
}

QStringList SegmentedControl::labels() const
{
    QStringList list;
    for (const Segment &segment : segments)
        list.append(segment.label);
    return list;
}

void SegmentedControl::setCurrentIndex(int index)
{
    // Any out-of-range index, not only -1, clears the selection. Setting the selection already
    // shown does nothing and does not repaint.
    if (index < -1 || index >= segments.size())
        index = -1;
    if (index == current)
        return;
    current = index;
    update();
}

int SegmentedControl::currentValue(int fallback) const
{
    return current >= 0 ? segments.at(current).value : fallback;
}

void SegmentedControl::setCurrentValue(int value)
{
    for (int i = 0; i < segments.size(); ++i) {
        // When values repeat, the first segment with the value wins.
        if (segments.at(i).value == value) {
            setCurrentIndex(i);
            return;
        }
    }
    setCurrentIndex(-1);
}

QRect SegmentedControl::segmentRect(int index) const
{
    if (index < 0 || index >= segments.size())
        return {};
    // Equal widths; the last segment takes the pixels left over.
    const int n = int(segments.size());
    // Integer division spreads the rounding over the slices and puts the last right edge exactly
    // at width(): 100 pixels over 3 segments gives 0–33, 33–66 and 66–100.
    const int left = width() * index / n;
    const int right = width() * (index + 1) / n;
    return QRect(left, 0, right - left, height());
}

QSize SegmentedControl::sizeHint() const
{
    int widest = 0;
    for (const Segment &segment : segments)
        widest = std::max(widest, fontMetrics().horizontalAdvance(segment.label));
    // Each segment is given the widest label plus 10 pixels on each side, so no label is elided at
    // the preferred size. With no segments, the hint is one empty slice 20 pixels wide.
    const int n = std::max<int>(1, int(segments.size()));
    return QSize(n * (widest + 2 * segmentPadding), fontMetrics().height() + controlHeightExtra);
}

QSize SegmentedControl::minimumSizeHint() const
{
    return sizeHint();
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const bool dark = isDark(pal);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QColor track = pal.color(QPalette::WindowText);
    track.setAlphaF(dark ? 0.12 : 0.08);
    QColor border = pal.color(QPalette::WindowText);
    border.setAlphaF(dark ? 0.18 : 0.16);
    QPainterPath trackShape;
    trackShape.addRoundedRect(frame, 6, 6);
    painter.fillPath(trackShape, track);
    painter.setPen(QPen(border, 1));
    painter.drawPath(trackShape);

    for (int i = 0; i < segments.size(); ++i) {
        const QRect cell = segmentRect(i);
        if (i == current) {
            QColor fill = dark ? QColor(0x63, 0x63, 0x66) : QColor(Qt::white);
            if (!isEnabled())
                fill.setAlphaF(0.5);
            QPainterPath selected;
            selected.addRoundedRect(QRectF(cell).adjusted(2, 2, -2, -2), 5, 5);
            QColor shadow(0, 0, 0, dark ? 60 : 40);
            // The shadow is the same shape moved 0.6 pixels down and painted first, so only a
            // sliver of it shows below the fill.
            painter.fillPath(selected.translated(0, 0.6), shadow);
            painter.fillPath(selected, fill);
        } else if (i > 0 && i != current + 1) {
            // Dividers only between two unselected segments.
            painter.setPen(QPen(border, 1));
            painter.drawLine(QPointF(cell.left() + 0.5, cell.top() + 6), QPointF(cell.left() + 0.5, cell.bottom() - 5));
        }
        QFont font = this->font();
        font.setWeight(i == current ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        // Labels are elided to fit their slice, leaving 4 pixels spare on each side.
        const QString text = fontMetrics().elidedText(segments.at(i).label, Qt::ElideRight, cell.width() - 8);
        painter.drawText(cell, Qt::AlignCenter, text);
    }

    // The focus ring marks only the selected segment; a focused control with nothing selected
    // shows no ring.
    if (hasFocus() && current >= 0) {
        QColor ring = pal.color(QPalette::Highlight);
        ring.setAlphaF(0.7);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(segmentRect(current)).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    for (int i = 0; i < segments.size(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
            // The selection changes on the press, not on the release.
            choose(i);
            return;
        }
    }
}

void SegmentedControl::keyPressEvent(QKeyEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // Right steps forward and Left back, swapped in right-to-left layouts. With nothing
        // selected, either key selects the first segment. At either end the key does nothing, but
        // it is still consumed.
        const int step = (event->key() == Qt::Key_Right) != rtl ? 1 : -1;
        const int next = current < 0 ? 0 : current + step;
        if (next >= 0 && next < segments.size())
            choose(next);
        return;
    }
    QWidget::keyPressEvent(event);
}

void SegmentedControl::choose(int index)
{
    if (index == current)
        return;
    setCurrentIndex(index);
    Q_EMIT activated(index);
}

} // namespace orvella
