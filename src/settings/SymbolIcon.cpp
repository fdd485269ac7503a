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

QPainterPath roundedRect(qreal x, qreal y, qreal w, qreal h, qreal r)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

QPainterPath triangle(QPointF a, QPointF b, QPointF c)
{
    QPainterPath path(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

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

const QHash<QString, Drawing> &drawings()
{
    static const QHash<QString, Drawing> table{
        {QStringLiteral("play.rectangle"),
         [](QPainter &p, const QPen &, const QColor &c) {
             p.drawPath(roundedRect(2.5, 5, 19, 14, 3));
             p.setBrush(c);
             p.drawPath(triangle({10, 8.8}, {10, 15.2}, {15.2, 12}));
         }},
        {QStringLiteral("photo.stack"),
         [](QPainter &p, const QPen &, const QColor &c) {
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
             const qreal r1 = 4 / std::numbers::sqrt2;
             const qreal r2 = 9.5 / std::numbers::sqrt2;
             for (const QPointF d : {QPointF(1, 1), QPointF(-1, 1), QPointF(1, -1), QPointF(-1, -1)})
                 p.drawLine(QPointF(12 + d.x() * r1, 12 + d.y() * r1), QPointF(12 + d.x() * r2, 12 + d.y() * r2));
         }},
        {QStringLiteral("gearshape"),
         [](QPainter &p, const QPen &pen, const QColor &) {
             p.drawEllipse(QPointF(12, 12), 6.2, 6.2);
             p.drawEllipse(QPointF(12, 12), 2.4, 2.4);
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
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawEllipse(QPointF(12, 7.4), 1.35, 1.35);
             p.restore();
         }},
        {QStringLiteral("play.circle"),
         [](QPainter &p, const QPen &, const QColor &c) {
             p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
             p.setBrush(c);
             p.drawPath(triangle({9.8, 7.8}, {9.8, 16.2}, {16.6, 12}));
         }},
        {QStringLiteral("folder"),
         [](QPainter &p, const QPen &, const QColor &) {
             QPainterPath path(QPointF(2.5, 18.5));
             path.lineTo(2.5, 6.5);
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
             p.drawLine(QPointF(2.5, 10), QPointF(21.5, 10));
         }},
        {QStringLiteral("arrow.triangle.2.circlepath"),
         [](QPainter &p, const QPen &, const QColor &c) {
             const QRectF circle(4, 4, 16, 16);
             QPainterPath upper;
             upper.arcMoveTo(circle, 200);
             upper.arcTo(circle, 200, -170);
             QPainterPath lower;
             lower.arcMoveTo(circle, 20);
             lower.arcTo(circle, 20, -170);
             p.drawPath(upper);
             p.drawPath(lower);
             arrowHead(p, upper.currentPosition() + QPointF(0.6, 1.2), 75, c);
             arrowHead(p, lower.currentPosition() + QPointF(-0.6, -1.2), -105, c);
         }},
        {QStringLiteral("rectangle.compress.vertical"),
         [](QPainter &p, const QPen &, const QColor &c) {
             p.drawPath(roundedRect(3, 9.5, 18, 5, 1.5));
             p.drawLine(QPointF(12, 2), QPointF(12, 6));
             p.drawLine(QPointF(12, 18), QPointF(12, 22));
             arrowHead(p, QPointF(12, 7.6), 90, c);
             arrowHead(p, QPointF(12, 16.4), -90, c);
         }},
        {QStringLiteral("chevron.right"),
         [](QPainter &p, const QPen &, const QColor &) {
             QPainterPath path(QPointF(9, 5));
             path.lineTo(16, 12);
             path.lineTo(9, 19);
             p.drawPath(path);
         }},
    };
    return table;
}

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
    };
    return table;
}

class BundledEngine : public QIconEngine
{
public:
    explicit BundledEngine(QString name)
        : symbol(std::move(name))
    {
    }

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
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new BundledEngine(symbol); }
    QString key() const override { return QStringLiteral("orvella-symbol"); }

private:
    QString symbol;
};

} // namespace

QIcon SymbolIcon::icon(const QString &symbol)
{
    for (const QString &name : themeNames(symbol)) {
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return bundledIcon(symbol);
}

QIcon SymbolIcon::bundledIcon(const QString &symbol)
{
    return QIcon(new BundledEngine(symbol));
}

QStringList SymbolIcon::themeNames(const QString &symbol)
{
    return themeTable().value(symbol);
}

bool SymbolIcon::hasBundled(const QString &symbol)
{
    return drawings().contains(symbol);
}

void SymbolIcon::paint(QPainter &painter, const QString &symbol, const QRectF &rect, const QColor &color)
{
    const qreal side = std::min(rect.width(), rect.height());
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
