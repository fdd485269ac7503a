#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace orvella {

// The symbols the settings window names ("play.rectangle", "gearshape", ...).
// Each maps to freedesktop icon-theme names, used when the desktop's theme
// has one, and to an outline drawn here, so every symbol shows on a bare
// system too.
class SymbolIcon
{
public:
    // The theme's icon for the symbol, else the drawn outline in the
    // palette's accent colour (its highlighted text colour when selected).
    static QIcon icon(const QString &symbol);
    // Always the drawn outline, never the theme's.
    static QIcon bundledIcon(const QString &symbol);
    // The freedesktop names tried for the symbol, best first.
    static QStringList themeNames(const QString &symbol);
    // True when the symbol has a drawn outline.
    static bool hasBundled(const QString &symbol);
    // Draws the outline into `rect` (kept square and centred) in `color`.
    static void paint(QPainter &painter, const QString &symbol, const QRectF &rect, const QColor &color);
};

} // namespace orvella
