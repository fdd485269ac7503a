#pragma once

#include <QColor>
#include <QString>

namespace orvella {

// The accent colour used when a stored text does not parse.
QColor fallbackAccentColor();

// "#RRGGBB" (number sign optional, white space around ignored) to an sRGB
// colour; anything else gives the fallback accent colour.
QColor colorFromHex(const QString &text);

// An opaque sRGB colour as "#RRGGBB" with upper-case digits; opacity is dropped.
QString hexFromColor(const QColor &color);

} // namespace orvella
