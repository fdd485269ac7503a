/*
 * Paints each cell of the library grid in two bands, a rounded picture area of fixed height with a
 * one-line name below, and supplies the geometry the view uses for hit testing. Cell height
 * follows from pictureHeight, nameSpacing and one line of the name font, while the width is set
 * from outside. paint() reads the model's roles: the still state picks a cached, cropped pixmap, a
 * spinner at the phase the view sets, or a warning symbol; the playing flag, the running time and
 * the hovered row add the badges and the action buttons.
 */
#include "settings/LibraryCellDelegate.h"

#include "breaks/DurationText.h"
#include "settings/ActivityIndicator.h"
#include "settings/LibraryGridModel.h"
#include "settings/SymbolIcon.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace orvella {

namespace {

// Three quarters of the base size, used for the running-time badge.
QFont smallCaption(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.75);
    return font;
}

} // namespace

LibraryCellDelegate::LibraryCellDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void LibraryCellDelegate::setCellWidth(int cellWidth)
{
    // At least one pixel, so a zero or negative width never yields an empty size hint.
    width = std::max(1, cellWidth);
}

QFont LibraryCellDelegate::nameFont(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

int LibraryCellDelegate::cellHeight() const
{
    // One line of the name font derived from the application font: 100 + 6 + that line's height.
    return pictureHeight + nameSpacing + QFontMetrics(nameFont(QApplication::font())).height();
}

QRect LibraryCellDelegate::pictureRect(const QRect &cell)
{
    return QRect(cell.left(), cell.top(), cell.width(), pictureHeight);
}

QRect LibraryCellDelegate::nameRect(const QRect &cell) const
{
    const int top = cell.top() + pictureHeight + nameSpacing;
    // QRect::bottom() is inclusive, hence the + 1; clamped at 0 for a cell no taller than the
    // picture and the spacing.
    return QRect(cell.left(), top, cell.width(), std::max(0, cell.bottom() + 1 - top));
}

QRect LibraryCellDelegate::actionRect(const QRect &picture, Action action)
{
    // Three 24-pixel buttons and two 14-pixel gaps make a 100-pixel row centred on the picture: a
    // 160×100 picture at the origin has centre (79, 49), so left is 30, top is 38, and the buttons
    // start at x 30, 68 and 106.
    const int row = 3 * actionButtonSize + 2 * actionSpacing;
    const int left = picture.center().x() + 1 - row / 2;
    const int top = picture.center().y() + 1 - actionButtonSize / 2;
    // The enum's value picks the slot, so the order of Action is the order on screen.
    return QRect(left + static_cast<int>(action) * (actionButtonSize + actionSpacing), top, actionButtonSize,
                 actionButtonSize);
}

std::optional<LibraryCellDelegate::Action> LibraryCellDelegate::actionAt(const QRect &cell, const QPoint &pos)
{
    const QRect picture = pictureRect(cell);
    // Only the button squares count; a point in a gap or elsewhere on the picture gives nullopt.
    for (const Action action : {Action::play, Action::reveal, Action::trash}) {
        if (actionRect(picture, action).contains(pos))
            return action;
    }
    return std::nullopt;
}

QString LibraryCellDelegate::durationText(double seconds)
{
    return clockText(seconds);
}

QSize LibraryCellDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(width, cellHeight());
}

QPixmap LibraryCellDelegate::filled(const QImage &image, const QSize &size, qreal ratio) const
{
    // The image's cache key together with the target size and pixel ratio, so one still drawn at
    // another size or on another screen gets its own entry.
    const QString key = QString::number(image.cacheKey()) + QLatin1Char('@') + QString::number(size.width())
        + QLatin1Char('x') + QString::number(size.height()) + QLatin1Char('@') + QString::number(ratio);
    if (const QPixmap *hit = scaled.object(key))
        return *hit;
    // Device pixels: a 160×100 area at ratio 2 is scaled to 320×200.
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    // Fill the area keeping the aspect ratio; the middle stays, the rest is cropped.
    const QImage covered = image.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Keeps the centre: a 16:9 still covering 320×200 becomes about 356×200, so the crop starts at
    // x 18 and y 0.
    const QRect crop((covered.width() - pixels.width()) / 2, (covered.height() - pixels.height()) / 2, pixels.width(),
                     pixels.height());
    QPixmap pixmap = QPixmap::fromImage(covered.copy(crop));
    pixmap.setDevicePixelRatio(ratio);
    // Each entry costs 1, so the cache holds up to 256 pixmaps whatever their size; the cache owns
    // the heap copy.
    scaled.insert(key, new QPixmap(pixmap), 1);
    return pixmap;
}

void LibraryCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect cell = option.rect;
    const QRect picture = pictureRect(cell);
    const QPalette &pal = option.palette;
    // The outer save/restore spans all of paint(); the inner one limits the clip to the picture,
    // so the name below is not cut off.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QPainterPath clip;
    clip.addRoundedRect(QRectF(picture), 8, 8);
    painter->save();
    painter->setClipPath(clip);
    // The backdrop comes from the palette's text colour at 8% opacity.
    QColor wash = pal.color(QPalette::WindowText);
    wash.setAlphaF(0.08);
    painter->fillPath(clip, wash);

    const auto still = index.data(LibraryGridModel::StillRole).value<LibraryGridModel::StillState>();
    if (still == LibraryGridModel::StillState::shown) {
        const QImage image = index.data(LibraryGridModel::ThumbnailRole).value<QImage>();
        // Without a paint device, ratio 1 is used.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(picture.topLeft(), filled(image, picture.size(), ratio));
    } else {
        QColor ink = pal.color(QPalette::WindowText);
        ink.setAlphaF(0.55);
        // A 16×16 square around the picture's centre for the spinner; the warning symbol gets the
        // same square grown by 2 on each side.
        const QRectF centre(picture.center().x() - 7.5, picture.center().y() - 7.5, 16, 16);
        if (still == LibraryGridModel::StillState::loading)
            ActivityIndicator::paint(*painter, centre, spinnerPhase, ink);
        else
            SymbolIcon::paint(*painter, QStringLiteral("exclamationmark.triangle"), centre.adjusted(-2, -2, 2, 2), ink);
    }

    if (index.data(LibraryGridModel::PlayingRole).toBool()) {
        // White play sign on a blue disc, in the top-leading corner.
        const QRectF badge(picture.left() + 6, picture.top() + 6, 20, 20);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0x0a, 0x84, 0xff));
        painter->drawEllipse(badge);
        SymbolIcon::paint(*painter, QStringLiteral("play.fill"), badge.adjusted(5.5, 5, -4.5, -5), Qt::white);
    }

    // Invalid until the running time is known, so no badge shows before that.
    const QVariant duration = index.data(LibraryGridModel::DurationRole);
    if (duration.isValid()) {
        const QFont font = smallCaption(option.font);
        const QFontMetrics metrics(font);
        const QString text = durationText(duration.toDouble());
        const QSize textSize(metrics.horizontalAdvance(text), metrics.height());
        // The badge sits 5 pixels in from the picture's right and bottom edges, with 5 pixels of
        // padding beside the text and 2 above and below it.
        const QRectF badge(picture.right() + 1 - 5 - textSize.width() - 10, picture.bottom() + 1 - 5 - textSize.height() - 4,
                           textSize.width() + 10, textSize.height() + 4);
        QPainterPath shape;
        shape.addRoundedRect(badge, 4, 4);
        painter->fillPath(shape, QColor(0, 0, 0, 153));
        painter->setFont(font);
        painter->setPen(Qt::white);
        painter->drawText(badge, Qt::AlignCenter, text);
    }

    // Only the row the view marked as hovered gets the dark layer (alpha 89 of 255) and the three
    // symbols, each inset 2 pixels inside the square actionAt() tests.
    if (index.row() == hovered) {
        painter->fillPath(clip, QColor(0, 0, 0, 89));
        const std::array<std::pair<Action, QString>, 3> buttons{{{Action::play, QStringLiteral("play.fill")},
                                                                 {Action::reveal, QStringLiteral("folder")},
                                                                 {Action::trash, QStringLiteral("trash")}}};
        for (const auto &[action, symbol] : buttons)
            SymbolIcon::paint(*painter, symbol, QRectF(actionRect(picture, action)).adjusted(2, 2, -2, -2), Qt::white);
    }
    // Ends the picture clip before the name is drawn.
    painter->restore();

    const QRect name = nameRect(cell);
    const QFont font = nameFont(option.font);
    painter->setFont(font);
    painter->setPen(pal.color(QPalette::WindowText));
    painter->drawText(name, Qt::AlignLeft | Qt::AlignTop,
                      QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, name.width()));
    painter->restore();
}

} // namespace orvella
