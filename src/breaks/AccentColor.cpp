/*
 * Converts accent colours between "#RRGGBB" text and QColor and uses one fixed colour for unusable
 * input. parseHex and component keep both directions within six hex digits.
 */
#include "breaks/AccentColor.h"

#include <algorithm>
#include <cmath>

namespace orvella {
namespace {

// Base-16 digits with an optional leading plus sign, as an unsigned 32-bit
// number; QString::toUInt would also take a "0x" prefix.
bool parseHex(QStringView text, quint32 &value)
{
    if (text.startsWith(QLatin1Char('+')))
        text = text.mid(1);
    if (text.isEmpty())
        return false;
    quint64 result = 0;
    for (const QChar c : text) {
        int digit = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            digit = c.unicode() - 'a' + 10;
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        if (digit < 0)
            return false;
        result = result * 16 + quint64(digit);
        // Checked after each digit, in 64 bits, so a long digit string stops before it can wrap.
        if (result > 0xFFFFFFFFull)
            return false;
    }
    value = quint32(result);
    return true;
}

// Half away from zero; kept within two hex digits so the text always reads back.
int component(float value)
{
    // Example: 0.5 × 255 = 127.5 rounds to 128, written as 80. Values outside 0 to 1 clamp to 00
    // or FF.
    return std::clamp(int(std::lround(double(value) * 255.0)), 0, 255);
}

} // namespace

QColor fallbackAccentColor()
{
    // Through hexFromColor this reads back as "#0A84FF": 0.039 × 255 ≈ 9.9 gives 10, and 0.518 ×
    // 255 ≈ 132.1 gives 132.
    return QColor::fromRgbF(0.039f, 0.518f, 1.0f, 1.0f);
}

QColor colorFromHex(const QString &text)
{
    QStringView hex = QStringView(text).trimmed();
    if (hex.startsWith(QLatin1Char('#')))
        hex = hex.mid(1);
    quint32 value = 0;
    // Exactly six characters must remain, so a short form such as "#FFF" gets the fallback.
    if (hex.size() != 6 || !parseHex(hex, value))
        return fallbackAccentColor();
    return QColor::fromRgbF(float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f,
                            float(value & 0xFF) / 255.0f, 1.0f);
}

QString hexFromColor(const QColor &color)
{
    // toRgb converts a colour given in another spec, such as HSV, before its channels are read.
    QColor rgb = color.isValid() ? color.toRgb() : fallbackAccentColor();
    if (!rgb.isValid())
        rgb = fallbackAccentColor();
    return QStringLiteral("#%1%2%3")
        .arg(component(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(component(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(component(rgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace orvella
