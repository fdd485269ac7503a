/*
 * Returns the icon theme's application icon when there is one, otherwise a fallback built once
 * from bundled PNGs in seven sizes.
 */
#include "app/AppIcon.h"

namespace orvella::AppIcon {

QIcon icon()
{
    static const QIcon fallback = [] {
        QIcon built;
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            built.addFile(QStringLiteral(":/orvella/icons/%1x%1/orvella.png").arg(size), QSize(size, size));
        return built;
    }();
    return QIcon::fromTheme(QStringLiteral("orvella"), fallback);
}

} // namespace orvella::AppIcon
