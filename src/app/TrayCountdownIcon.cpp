#include "app/TrayCountdownIcon.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orvella {
namespace {

// Digits are a little narrower than tall; a cell is never wider than this
// share of its line's height, so one or two digits do not look stretched.
constexpr qreal maxCellAspect = 0.72;
constexpr qreal marginShare = 0.06;
constexpr qreal lineGapShare = 0.06;

QColor inkColor(TrayCountdownIcon::PanelTone panel)
{
    return panel == TrayCountdownIcon::PanelTone::dark ? QColor(0xf5, 0xf5, 0xf5) : QColor(0x16, 0x16, 0x16);
}

QColor haloColor(TrayCountdownIcon::PanelTone panel)
{
    return panel == TrayCountdownIcon::PanelTone::dark ? QColor(0, 0, 0, 150) : QColor(255, 255, 255, 170);
}

QFont digitFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setWeight(QFont::Bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The glyph of one character scaled into `cell`: its ink fills the cell's
// height and is centred in its width, squeezed sideways only when too wide.
QPainterPath glyphInCell(QChar character, const QRectF &cell)
{
    QFont font = digitFont();
    font.setPixelSize(100);
    QPainterPath glyph;
    glyph.addText(0, 0, font, QString(character));
    // A dash has no height of its own: measure it against a digit's.
    QPainterPath reference;
    reference.addText(0, 0, font, QStringLiteral("0"));
    const QRectF ink = glyph.boundingRect();
    const QRectF digitInk = reference.boundingRect();
    if (ink.isEmpty() || digitInk.isEmpty())
        return {};
    const qreal scaleY = cell.height() / digitInk.height();
    const qreal scaleX = std::min(scaleY, cell.width() / std::max(ink.width(), digitInk.width()));
    QTransform transform;
    const qreal inkCentreY = character.isDigit() ? digitInk.center().y() : ink.center().y();
    const qreal targetCentreY = character.isDigit() ? cell.center().y() : cell.center().y();
    transform.translate(cell.center().x() - ink.center().x() * scaleX, targetCentreY - inkCentreY * scaleY);
    transform.scale(scaleX, scaleY);
    return transform.map(glyph);
}

void drawPauseSign(QPainter &painter, int size, TrayCountdownIcon::PanelTone panel)
{
    const qreal barWidth = size * 0.2;
    const qreal barHeight = size * 0.62;
    const qreal gap = size * 0.16;
    const qreal top = (size - barHeight) / 2;
    const qreal left = (size - 2 * barWidth - gap) / 2;
    QPainterPath bars;
    bars.addRoundedRect(QRectF(left, top, barWidth, barHeight), barWidth * 0.3, barWidth * 0.3);
    bars.addRoundedRect(QRectF(left + barWidth + gap, top, barWidth, barHeight), barWidth * 0.3, barWidth * 0.3);
    painter.setPen(QPen(haloColor(panel), std::max(1.0, size / 16.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(inkColor(panel));
    painter.drawPath(bars);
}

} // namespace

QStringList TrayCountdownIcon::clockLines(const QString &countdownText)
{
    static const QRegularExpression clock(QStringLiteral("^\\s*(\\d{1,3}|--):(\\d\\d|--)\\s*$"));
    const QRegularExpressionMatch match = clock.match(countdownText);
    if (!match.hasMatch())
        return {};
    return {match.captured(1), match.captured(2)};
}

QList<QList<QRectF>> TrayCountdownIcon::cells(const QString &countdownText, int size)
{
    const QStringList lines = clockLines(countdownText);
    if (lines.isEmpty() || size <= 0)
        return {};
    const qreal margin = std::max(1.0, size * marginShare);
    const qreal gap = std::max(1.0, size * lineGapShare);
    const qreal width = size - 2 * margin;
    const qreal lineHeight = (size - 2 * margin - gap) / 2;
    // Every cell of the icon has one width, fitted to the longest line, so
    // the two lines share their columns.
    qsizetype longest = 0;
    for (const QString &line : lines)
        longest = std::max(longest, line.size());
    const qreal cellWidth = std::min(width / qreal(longest), lineHeight * maxCellAspect);

    QList<QList<QRectF>> result;
    for (int row = 0; row < lines.size(); ++row) {
        const QString &line = lines.at(row);
        const qreal top = margin + row * (lineHeight + gap);
        const qreal left = (size - cellWidth * qreal(line.size())) / 2;
        QList<QRectF> rowCells;
        for (qsizetype i = 0; i < line.size(); ++i)
            rowCells.append(QRectF(left + cellWidth * qreal(i), top, cellWidth, lineHeight));
        result.append(rowCells);
    }
    return result;
}

QImage TrayCountdownIcon::draw(const QString &countdownText, int size, PanelTone panel, qreal devicePixelRatio)
{
    const int pixels = std::max(1, int(std::lround(size * devicePixelRatio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    if (size <= 0)
        return image;

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QStringList lines = clockLines(countdownText);
    if (lines.isEmpty()) {
        drawPauseSign(painter, size, panel);
        return image;
    }

    const QList<QList<QRectF>> layout = cells(countdownText, size);
    QPainterPath ink;
    for (int row = 0; row < lines.size(); ++row) {
        for (qsizetype i = 0; i < lines.at(row).size(); ++i) {
            // Padding inside the cell keeps neighbouring digits apart.
            const QRectF cell = layout.at(row).at(i);
            const qreal pad = cell.width() * 0.06;
            ink.addPath(glyphInCell(lines.at(row).at(i), cell.adjusted(pad, 0, -pad, 0)));
        }
    }
    // The halo first, under the ink, so the glyphs keep their full shape.
    painter.setPen(QPen(haloColor(panel), std::max(1.0, size / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ink);
    painter.setPen(Qt::NoPen);
    painter.setBrush(inkColor(panel));
    painter.drawPath(ink);
    return image;
}

QIcon TrayCountdownIcon::icon(const QString &countdownText, PanelTone panel)
{
    QIcon result;
    for (const int size : {16, 22, 24, 32, 48, 64})
        result.addPixmap(QPixmap::fromImage(draw(countdownText, size, panel)));
    return result;
}

} // namespace orvella
