/*
 * Supplies icons for symbol names. icon() prefers the first of the symbol's desktop theme names
 * that the current theme has; otherwise it returns a bundled icon whose engine paints the symbol
 * itself. Bundled symbols are closures in a static table that draw on a 24 x 24 grid. paint() maps
 * that grid onto the largest centred square of the target, sets a round-capped pen in the
 * requested colour with no brush, then runs the closure. Because paint() saves and restores the
 * painter around the closure, closures may change pen and brush freely. The theme table and the
 * drawing table are separate, so a symbol may have theme names, a drawing, both or neither.
 */
#include "settings/SymbolIcon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>
#include <functional>
#include <numbers>

namespace orvella {
namespace {

// Outlines on a 24 x 24 grid, stroked with round ends like the desktop's
// symbolic icons.
using Drawing = std::function<void(QPainter &, const QPen &, const QColor &)>;

// The corner radius is in grid units and equal on both axes.
QPainterPath roundedRect(qreal x, qreal y, qreal w, qreal h, qreal r)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

// The path is closed, so the third edge is drawn when stroked and the shape is solid when filled.
QPainterPath triangle(QPointF a, QPointF b, QPointF c)
{
    QPainterPath path(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

// Draws a filled head with its tip at tip, pointing at angleDegrees in y-down coordinates, so 0
// points right and 90 points down. The base centre lies 4.2 back from the tip, with corners 2.6 to
// either side, making it 5.2 wide. For tip (12, 7.6) at 90°, the base runs from (9.4, 3.4) to
// (14.6, 3.4). Pen and brush are restored afterwards, so the caller's strokes are unaffected.
void arrowHead(QPainter &p, QPointF tip, qreal angleDegrees, const QColor &color)
{
    const qreal a = angleDegrees * std::numbers::pi / 180.0;
    const QPointF back(tip.x() - 4.2 * std::cos(a), tip.y() - 4.2 * std::sin(a));
    const QPointF side(-std::sin(a) * 2.6, std::cos(a) * 2.6);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(triangle(tip, back + side, back - side));
    p.restore();
}

// Built once on first use. Each closure receives the painter already scaled to the grid with the
// round pen set and no brush. It also receives that pen, for widths, and the colour, for fills.
// Within a closure order matters: a brush set part way through fills only the shapes drawn after
// it.
const QHash<QString, Drawing> &drawings()
{
    static const QHash<QString, Drawing> table{
        {QStringLiteral("play.rectangle"),
         [](QPainter &p, const QPen &, const QColor &c) {
             p.drawPath(roundedRect(2.5, 5, 19, 14, 3));
             p.setBrush(c);
             // The brush is set after the frame, so only the triangle is filled.
             p.drawPath(triangle({10, 8.8}, {10, 15.2}, {15.2, 12}));
         }},
        {QStringLiteral("photo.stack"),
         [](QPainter &p, const QPen &, const QColor &c) {
             // Two lines of decreasing width above the frame read as further pictures stacked
             // behind it.
             p.drawLine(QPointF(6, 3.5), QPointF(18, 3.5));
             p.drawLine(QPointF(4.5, 6.5), QPointF(19.5, 6.5));
             p.drawPath(roundedRect(3, 9.5, 18, 11.5, 2.5));
             QPainterPath hills(QPointF(5, 19));
             hills.lineTo(9.5, 14.5);
             hills.lineTo(12.5, 17);
             hills.lineTo(15, 15);
             hills.lineTo(19, 19);
             p.drawPath(hills);
             p.setBrush(c);
             p.drawEllipse(QPointF(16, 12.6), 1.3, 1.3);
         }},
        {QStringLiteral("display.2"),
         [](QPainter &p, const QPen &, const QColor &) {
             // The back screen is an open path drawn only where it shows past the front one; it
             // ends at y 5.5 and x 18.5, short of the front screen's edges.
             QPainterPath back(QPointF(8, 5.5));
             back.lineTo(8, 3.5);
             back.lineTo(21.5, 3.5);
             back.lineTo(21.5, 13);
             back.lineTo(18.5, 13);
             p.drawPath(back);
             p.drawPath(roundedRect(2.5, 7, 14, 10, 1.5));
             p.drawLine(QPointF(9.5, 17), QPointF(9.5, 20));
             p.drawLine(QPointF(6.5, 20.5), QPointF(12.5, 20.5));
         }},
        {QStringLiteral("figure.walk.motion"),
         [](QPainter &p, const QPen &, const QColor &c) {
             // Only the head is filled; restoring the brush keeps it off the limbs and the three
             // motion lines at the left.
             p.save();
             p.setBrush(c);
             p.drawEllipse(QPointF(14.5, 3.8), 1.9, 1.9);
             p.restore();
             p.drawLine(QPointF(13.5, 8), QPointF(12, 14));
             p.drawLine(QPointF(12, 14), QPointF(9, 20.5));
             p.drawLine(QPointF(12, 14), QPointF(15.5, 17));
             p.drawLine(QPointF(15.5, 17), QPointF(16, 21));
             p.drawLine(QPointF(13.5, 8), QPointF(9.5, 11.5));
             p.drawLine(QPointF(13.5, 8), QPointF(17.5, 11));
             p.drawLine(QPointF(3, 10), QPointF(6.5, 10));
             p.drawLine(QPointF(2, 14), QPointF(6.5, 14));
             p.drawLine(QPointF(3, 18), QPointF(6, 18));
         }},
        {QStringLiteral("person.crop.circle"),
         [](QPainter &p, const QPen &, const QColor &) {
             p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
             p.drawEllipse(QPointF(12, 9.5), 3.2, 3.2);
             QPainterPath shoulders(QPointF(6, 18.5));
             shoulders.cubicTo(7.5, 14.5, 16.5, 14.5, 18, 18.5);
             p.drawPath(shoulders);
         }},
        {QStringLiteral("lifepreserver"),
         [](QPainter &p, const QPen &, const QColor &) {
             p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
             p.drawEllipse(QPointF(12, 12), 4, 4);
             // Dividing a radius by √2 gives the offset on each axis of a point at 45°. For
             // example, 9.5 / √2 ≈ 6.72, so the spokes join the inner and outer rings on the
             // diagonals.
             const qreal r1 = 4 / std::numbers::sqrt2;
             const qreal r2 = 9.5 / std::numbers::sqrt2;
             for (const QPointF d : {QPointF(1, 1), QPointF(-1, 1), QPointF(1, -1), QPointF(-1, -1)})
                 p.drawLine(QPointF(12 + d.x() * r1, 12 + d.y() * r1), QPointF(12 + d.x() * r2, 12 + d.y() * r2));
         }},
        {QStringLiteral("gearshape"),
         [](QPainter &p, const QPen &pen, const QColor &) {
             p.drawEllipse(QPointF(12, 12), 6.2, 6.2);
             p.drawEllipse(QPointF(12, 12), 2.4, 2.4);
             // Teeth are the pen 1.7 times wider, with flat caps, so each of the eight, one every
             // 45°, ends squarely at radius 9.3 instead of bulging past it.
             QPen tooth = pen;
             tooth.setWidthF(pen.widthF() * 1.7);
             tooth.setCapStyle(Qt::FlatCap);
             p.save();
             p.setPen(tooth);
             for (int i = 0; i < 8; ++i) {
                 const qreal a = i * std::numbers::pi / 4;
                 p.drawLine(QPointF(12 + 6.2 * std::cos(a), 12 + 6.2 * std::sin(a)),
                            QPointF(12 + 9.3 * std::cos(a), 12 + 9.3 * std::sin(a)));
             }
             p.restore();
         }},
        {QStringLiteral("info.circle"),
         [](QPainter &p, const QPen &, const QColor &c) {
             p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
             p.drawLine(QPointF(12, 11), QPointF(12, 17));
             p.save();
             // No pen keeps the dot at its radius of 1.35; a stroke would widen it.
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawEllipse(QPointF(12, 7.4), 1.35, 1.35);
             p.restore();
         }},
        {QStringLiteral("play.circle"),
         [](QPainter &p, const QPen &, const QColor &c) {
             p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
             p.setBrush(c);
             // The brush comes after the circle, so only the triangle inside it is filled.
             p.drawPath(triangle({9.8, 7.8}, {9.8, 16.2}, {16.6, 12}));
         }},
        {QStringLiteral("folder"),
         [](QPainter &p, const QPen &, const QColor &) {
             QPainterPath path(QPointF(2.5, 18.5));
             path.lineTo(2.5, 6.5);
             // Each quadTo rounds a corner with a radius of about 2; the step from (9, 4.5) to
             // (11, 7) is the tab's slope.
             path.quadTo(2.5, 4.5, 4.5, 4.5);
             path.lineTo(9, 4.5);
             path.lineTo(11, 7);
             path.lineTo(19.5, 7);
             path.quadTo(21.5, 7, 21.5, 9);
             path.lineTo(21.5, 18.5);
             path.quadTo(21.5, 20, 20, 20);
             path.lineTo(4, 20);
             path.quadTo(2.5, 20, 2.5, 18.5);
             p.drawPath(path);
             // The line at y 10 separates the folder's front from its back.
             p.drawLine(QPointF(2.5, 10), QPointF(21.5, 10));
         }},
        {QStringLiteral("arrow.triangle.2.circlepath"),
         [](QPainter &p, const QPen &, const QColor &c) {
             const QRectF circle(4, 4, 16, 16);
             QPainterPath upper;
             // Qt arc angles run counter-clockwise from three o'clock, and a negative sweep goes
             // clockwise. The upper arc therefore runs from 200° to 30° and the lower from 20° to
             // -150°, leaving gaps at the left and right.
             upper.arcMoveTo(circle, 200);
             upper.arcTo(circle, 200, -170);
             QPainterPath lower;
             lower.arcMoveTo(circle, 20);
             lower.arcTo(circle, 20, -170);
             p.drawPath(upper);
             p.drawPath(lower);
             // Each head sits at its arc's end point, shifted by a fixed offset, with the two
             // heads pointing in opposite directions, 75° and -105°.
             arrowHead(p, upper.currentPosition() + QPointF(0.6, 1.2), 75, c);
             arrowHead(p, lower.currentPosition() + QPointF(-0.6, -1.2), -105, c);
         }},
        {QStringLiteral("rectangle.compress.vertical"),
         [](QPainter &p, const QPen &, const QColor &c) {
             p.drawPath(roundedRect(3, 9.5, 18, 5, 1.5));
             p.drawLine(QPointF(12, 2), QPointF(12, 6));
             p.drawLine(QPointF(12, 18), QPointF(12, 22));
             // Both heads point toward the bar, which spans y 9.5 to 14.5. Their tips stop short
             // of it at 7.6 and 16.4.
             arrowHead(p, QPointF(12, 7.6), 90, c);
             arrowHead(p, QPointF(12, 16.4), -90, c);
         }},
        {QStringLiteral("play.fill"),
         [](QPainter &p, const QPen &, const QColor &c) {
             p.setBrush(c);
             // drawPath both fills and strokes, so the round join of the pen rounds the triangle's
             // corners.
             p.drawPath(triangle({7, 4.5}, {7, 19.5}, {19.5, 12}));
         }},
        {QStringLiteral("play.circle.fill"),
         [](QPainter &p, const QPen &, const QColor &c) {
             // The disc with the triangle cut out, so what is behind shows through.
             QPainterPath disc;
             // fillPath applies no pen, so the disc edge lies exactly at radius 10, a little
             // inside the outer edge of the stroked 9.5 circles.
             disc.addEllipse(QPointF(12, 12), 10, 10);
             p.fillPath(disc.subtracted(triangle({9.6, 7.4}, {9.6, 16.6}, {17, 12})), c);
         }},
        {QStringLiteral("trash"),
         [](QPainter &p, const QPen &, const QColor &) {
             p.drawLine(QPointF(3.5, 6), QPointF(20.5, 6));
             // The handle is an open path resting on the lid line at y 6.
             QPainterPath handle(QPointF(9, 6));
             handle.lineTo(9, 3.5);
             handle.lineTo(15, 3.5);
             handle.lineTo(15, 6);
             p.drawPath(handle);
             QPainterPath can(QPointF(5.5, 6));
             can.lineTo(6.8, 19.2);
             can.quadTo(7, 21, 8.8, 21);
             can.lineTo(15.2, 21);
             can.quadTo(17, 21, 17.2, 19.2);
             can.lineTo(18.5, 6);
             p.drawPath(can);
             p.drawLine(QPointF(10, 10), QPointF(10, 17));
             p.drawLine(QPointF(14, 10), QPointF(14, 17));
         }},
        {QStringLiteral("eye"),
         [](QPainter &p, const QPen &, const QColor &c) {
             // Two cubics meeting at (2, 12) and (22, 12) form the eye outline. The brush is set
             // only for the pupil drawn after the iris.
             QPainterPath almond(QPointF(2, 12));
             almond.cubicTo(6, 4.5, 18, 4.5, 22, 12);
             almond.cubicTo(18, 19.5, 6, 19.5, 2, 12);
             p.drawPath(almond);
             p.drawEllipse(QPointF(12, 12), 3.6, 3.6);
             p.setBrush(c);
             p.drawEllipse(QPointF(12, 12), 1.2, 1.2);
         }},
        {QStringLiteral("rectangle.on.rectangle"),
         [](QPainter &p, const QPen &, const QColor &) {
             // As with the displays symbol, the back card is open and stops just short of the
             // front card, which spans x 2.5 to 17.5 and y 8.5 to 20.5, so the two never touch.
             QPainterPath back(QPointF(7, 6.5));
             back.lineTo(7, 5.5);
             back.quadTo(7, 3.5, 9, 3.5);
             back.lineTo(19.5, 3.5);
             back.quadTo(21.5, 3.5, 21.5, 5.5);
             back.lineTo(21.5, 13);
             back.quadTo(21.5, 15, 19.5, 15);
             back.lineTo(18, 15);
             p.drawPath(back);
             p.drawPath(roundedRect(2.5, 8.5, 15, 12, 2));
         }},
        {QStringLiteral("paintpalette"),
         [](QPainter &p, const QPen &, const QColor &c) {
             // Six cubics return to the start point, closing the outline. The curves around (14,
             // 17) dent it inward.
             QPainterPath palette(QPointF(12, 2.5));
             palette.cubicTo(4, 2.5, 1.5, 9, 2.5, 14);
             palette.cubicTo(3.5, 19.5, 9, 22, 13, 21.3);
             palette.cubicTo(15.5, 20.8, 15, 18.5, 14, 17.3);
             palette.cubicTo(13, 16, 13.8, 14, 15.8, 14.2);
             palette.cubicTo(19, 14.5, 21.8, 13.5, 21.5, 10);
             palette.cubicTo(21, 5.5, 17, 2.5, 12, 2.5);
             p.drawPath(palette);
             // The pen is cleared without a save, since nothing stroked follows; paint() restores
             // it afterwards.
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             for (const QPointF dot : {QPointF(7, 12), QPointF(8.5, 7.5), QPointF(13, 6.3), QPointF(17, 8.8)})
                 p.drawEllipse(dot, 1.5, 1.5);
         }},
        {QStringLiteral("circle.lefthalf.filled"),
         [](QPainter &p, const QPen &, const QColor &c) {
             p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
             QPainterPath half(QPointF(12, 2.5));
             // From the top, 90°, a 180° counter-clockwise sweep passes round the left to the
             // bottom. closeSubpath then runs back up the vertical diameter, so only the left half
             // is filled.
             half.arcTo(QRectF(2.5, 2.5, 19, 19), 90, 180);
             half.closeSubpath();
             p.fillPath(half, c);
         }},
        {QStringLiteral("hand.raised"),
         [](QPainter &p, const QPen &, const QColor &) {
             // One path traces the hand. Each finger goes up, over its rounded tip and down to y
             // 11 or 12, then the path retraces upward along the same edge to start the next
             // finger, drawing the lines between fingers.
             QPainterPath hand(QPointF(7.5, 13));
             hand.lineTo(7.5, 6);
             hand.quadTo(7.5, 4.5, 9, 4.5);
             hand.quadTo(10.5, 4.5, 10.5, 6);
             hand.lineTo(10.5, 11);
             hand.lineTo(10.5, 4);
             hand.quadTo(10.5, 2.5, 12, 2.5);
             hand.quadTo(13.5, 2.5, 13.5, 4);
             hand.lineTo(13.5, 11);
             hand.lineTo(13.5, 5);
             hand.quadTo(13.5, 3.5, 15, 3.5);
             hand.quadTo(16.5, 3.5, 16.5, 5);
             hand.lineTo(16.5, 12);
             hand.lineTo(16.5, 8);
             hand.quadTo(16.5, 6.5, 18, 6.5);
             hand.quadTo(19.5, 6.5, 19.5, 8);
             hand.lineTo(19.5, 14.5);
             hand.cubicTo(19.5, 19, 16.5, 21.5, 13, 21.5);
             hand.cubicTo(10, 21.5, 8.5, 20, 6.5, 17);
             hand.lineTo(4.2, 13.5);
             hand.quadTo(3.5, 12, 4.8, 11.4);
             hand.quadTo(6.2, 10.9, 7.5, 13);
             p.drawPath(hand);
         }},
        {QStringLiteral("power"),
         [](QPainter &p, const QPen &, const QColor &) {
             QPainterPath ring;
             // Open at the top, where the stroke comes in.
             ring.arcMoveTo(QRectF(3.5, 4, 17, 17), 120);
             ring.arcTo(QRectF(3.5, 4, 17, 17), 120, 300);
             p.drawPath(ring);
             // The stroke reaches from above the ring down to y 11, inside it.
             p.drawLine(QPointF(12, 2.5), QPointF(12, 11));
         }},
        {QStringLiteral("photo.on.rectangle"),
         [](QPainter &p, const QPen &, const QColor &c) {
             // The back frame follows the same open-path pattern as rectangle.on.rectangle,
             // stopping short of the front frame.
             QPainterPath back(QPointF(6, 6));
             back.lineTo(6, 5);
             back.quadTo(6, 3, 8, 3);
             back.lineTo(19.5, 3);
             back.quadTo(21.5, 3, 21.5, 5);
             back.lineTo(21.5, 13.5);
             back.quadTo(21.5, 15.5, 19.5, 15.5);
             back.lineTo(18.5, 15.5);
             p.drawPath(back);
             p.drawPath(roundedRect(2.5, 7.5, 16, 13, 2));
             QPainterPath hills(QPointF(4.5, 18.5));
             hills.lineTo(8.5, 14);
             hills.lineTo(11.5, 16.5);
             hills.lineTo(13.5, 15);
             hills.lineTo(16.5, 18.5);
             p.drawPath(hills);
             p.setBrush(c);
             p.drawEllipse(QPointF(13.5, 11), 1.2, 1.2);
         }},
        {QStringLiteral("lock.display"),
         [](QPainter &p, const QPen &, const QColor &c) {
             p.drawPath(roundedRect(2.5, 3.5, 19, 13, 2));
             p.drawLine(QPointF(12, 16.5), QPointF(12, 20));
             p.drawLine(QPointF(8, 20.5), QPointF(16, 20.5));
             // The shackle is an open arch whose legs end at y 10, inside the filled body drawn
             // below.
             QPainterPath shackle(QPointF(10.2, 10));
             shackle.lineTo(10.2, 8.5);
             shackle.cubicTo(10.2, 6.3, 13.8, 6.3, 13.8, 8.5);
             shackle.lineTo(13.8, 10);
             p.drawPath(shackle);
             p.save();
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             // The body is filled with no pen and overlaps the shackle's legs, so the legs appear
             // to enter it.
             p.drawRoundedRect(QRectF(8.8, 9.6, 6.4, 4.6), 1, 1);
             p.restore();
         }},
        {QStringLiteral("laptopcomputer"),
         [](QPainter &p, const QPen &, const QColor &) {
             p.drawPath(roundedRect(4.5, 5, 15, 10.5, 1.5));
             // The base is a thin closed band wider than the screen, with rounded ends.
             QPainterPath base(QPointF(2, 18));
             base.lineTo(22, 18);
             base.quadTo(21.5, 19.5, 20, 19.5);
             base.lineTo(4, 19.5);
             base.quadTo(2.5, 19.5, 2, 18);
             p.drawPath(base);
         }},
        {QStringLiteral("laptopcomputer.and.iphone"),
         [](QPainter &p, const QPen &, const QColor &) {
             // The laptop screen, its base line, then the phone, with a short line near its bottom
             // edge.
             p.drawPath(roundedRect(2.5, 5, 12.5, 9, 1.5));
             p.drawLine(QPointF(1, 17), QPointF(15, 17));
             p.drawPath(roundedRect(16.5, 7.5, 6, 12.5, 1.5));
             p.drawLine(QPointF(18.5, 18), QPointF(20.5, 18));
         }},
        {QStringLiteral("globe"),
         [](QPainter &p, const QPen &, const QColor &) {
             p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
             // The narrower ellipse, 4 by 9.5, is the central meridian; upper and lower curves bow
             // toward the equator line.
             p.drawEllipse(QPointF(12, 12), 4, 9.5);
             p.drawLine(QPointF(2.5, 12), QPointF(21.5, 12));
             QPainterPath upper(QPointF(4.3, 7));
             upper.quadTo(12, 9, 19.7, 7);
             QPainterPath lower(QPointF(4.3, 17));
             lower.quadTo(12, 15, 19.7, 17);
             p.drawPath(upper);
             p.drawPath(lower);
         }},
        {QStringLiteral("checkmark.circle.fill"),
         [](QPainter &p, const QPen &pen, const QColor &c) {
             // The check is turned into an outline 2.4 wide with the pen's round caps and joins,
             // then cut out of the disc, so the check shows what is behind. The pen's colour and
             // width are not used.
             QPainterPath check(QPointF(7.3, 12.3));
             check.lineTo(10.6, 15.6);
             check.lineTo(16.8, 8.6);
             QPainterPathStroker stroker(pen);
             stroker.setWidth(2.4);
             QPainterPath disc;
             disc.addEllipse(QPointF(12, 12), 10, 10);
             p.fillPath(disc.subtracted(stroker.createStroke(check)), c);
         }},
        {QStringLiteral("exclamationmark.triangle"),
         [](QPainter &p, const QPen &, const QColor &c) {
             // The closed path draws all three sides of the warning triangle.
             QPainterPath warning(QPointF(12, 3));
             warning.lineTo(21.5, 20);
             warning.lineTo(2.5, 20);
             warning.closeSubpath();
             p.drawPath(warning);
             p.drawLine(QPointF(12, 9), QPointF(12, 14));
             // The dot is filled with no pen, so it stays at radius 1.2 under the bar.
             p.save();
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawEllipse(QPointF(12, 17), 1.2, 1.2);
             p.restore();
         }},
        {QStringLiteral("chevron.right"),
         [](QPainter &p, const QPen &, const QColor &) {
             // An open two-segment path; the round join rounds the point.
             QPainterPath path(QPointF(9, 5));
             path.lineTo(16, 12);
             path.lineTo(9, 19);
             p.drawPath(path);
         }},
    };
    return table;
}

// Candidate theme names per symbol, in order of preference; icon() takes the first one the theme
// has. An absent symbol gives an empty list through value().
const QHash<QString, QStringList> &themeTable()
{
    static const QHash<QString, QStringList> table{
        {QStringLiteral("play.rectangle"), {QStringLiteral("view-media-playlist"), QStringLiteral("media-playback-start")}},
        {QStringLiteral("photo.stack"), {QStringLiteral("folder-videos"), QStringLiteral("folder-pictures")}},
        {QStringLiteral("display.2"), {QStringLiteral("video-display"), QStringLiteral("preferences-desktop-display")}},
        {QStringLiteral("figure.walk.motion"), {QStringLiteral("preferences-desktop-accessibility"), QStringLiteral("appointment-soon")}},
        {QStringLiteral("person.crop.circle"), {QStringLiteral("avatar-default"), QStringLiteral("user-identity")}},
        {QStringLiteral("lifepreserver"), {QStringLiteral("help-browser"), QStringLiteral("help-contents")}},
        {QStringLiteral("gearshape"), {QStringLiteral("preferences-system"), QStringLiteral("emblem-system")}},
        {QStringLiteral("info.circle"), {QStringLiteral("help-about"), QStringLiteral("dialog-information")}},
        {QStringLiteral("play.circle"), {QStringLiteral("media-playback-start")}},
        {QStringLiteral("folder"), {QStringLiteral("folder")}},
        {QStringLiteral("arrow.triangle.2.circlepath"), {QStringLiteral("view-refresh")}},
        {QStringLiteral("rectangle.compress.vertical"), {QStringLiteral("zoom-fit-best")}},
        {QStringLiteral("chevron.right"), {QStringLiteral("go-next")}},
        {QStringLiteral("play.fill"), {QStringLiteral("media-playback-start")}},
        {QStringLiteral("trash"), {QStringLiteral("user-trash")}},
        {QStringLiteral("eye"), {QStringLiteral("view-visible")}},
        {QStringLiteral("paintpalette"), {QStringLiteral("preferences-desktop-color")}},
        {QStringLiteral("power"), {QStringLiteral("system-shutdown")}},
        {QStringLiteral("globe"), {QStringLiteral("applications-internet")}},
        {QStringLiteral("laptopcomputer"), {QStringLiteral("computer-laptop"), QStringLiteral("computer")}},
        {QStringLiteral("lock.display"), {QStringLiteral("system-lock-screen")}},
    };
    return table;
}

// Icon engine that paints one symbol on request at whatever size the icon is drawn or rasterised.
class BundledEngine : public QIconEngine
{
public:
    explicit BundledEngine(QString name)
        : symbol(std::move(name))
    {
    }

    // Normal and active icons use the highlight colour, selected ones the highlighted-text colour,
    // and disabled ones the disabled window-text colour; the state is ignored. The application
    // palette is read on each paint, so palette changes show at the next repaint.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = QApplication::palette();
        QColor color = palette.color(QPalette::Highlight);
        if (mode == QIcon::Selected)
            color = palette.color(QPalette::HighlightedText);
        else if (mode == QIcon::Disabled)
            color = palette.color(QPalette::Disabled, QPalette::WindowText);
        SymbolIcon::paint(*painter, symbol, rect, color);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The pixmap is cleared to transparent first so only the symbol's strokes and fills are
        // opaque.
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // A clone only needs the symbol name, since all drawing comes from the shared table.
    QIconEngine *clone() const override { return new BundledEngine(symbol); }
    QString key() const override { return QStringLiteral("orvella-symbol"); }

private:
    QString symbol;
};

} // namespace

QIcon SymbolIcon::icon(const QString &symbol)
{
    // Goes through the theme names in order and takes the first the current theme provides.
    for (const QString &name : themeNames(symbol)) {
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    // Reached when no theme name matches or the symbol has none. A symbol with no drawing then
    // paints as the fallback dot.
    return bundledIcon(symbol);
}

QIcon SymbolIcon::bundledIcon(const QString &symbol)
{
    return QIcon(new BundledEngine(symbol));
}

QStringList SymbolIcon::themeNames(const QString &symbol)
{
    // Empty for a symbol with no theme entry, which sends icon() straight to the bundled icon.
    return themeTable().value(symbol);
}

bool SymbolIcon::hasBundled(const QString &symbol)
{
    // True only for symbols with a drawing; any other name paints as the fallback dot.
    return drawings().contains(symbol);
}

void SymbolIcon::paint(QPainter &painter, const QString &symbol, const QRectF &rect, const QColor &color)
{
    // The symbol fills the largest square that fits. For a 40 x 24 rect, side is 24, the origin
    // moves to x 8 and the scale is 1.
    const qreal side = std::min(rect.width(), rect.height());
    // An empty or negative rect paints nothing and leaves the painter untouched.
    if (side <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    // Thin lines vanish at small sizes: keep them at least about a pixel wide.
    const QPen pen(color, std::max(1.8, 24.0 / side * 1.1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The found closure runs with the scaled painter; save and restore around it undo any pen,
    // brush or transform it changes.
    const auto found = drawings().constFind(symbol);
    if (found != drawings().constEnd()) {
        found.value()(painter, pen, color);
    } else {
        // An unknown symbol still shows something: a plain dot.
        painter.setBrush(color);
        painter.drawEllipse(QPointF(12, 12), 4, 4);
    }
    painter.restore();
}

} // namespace orvella
