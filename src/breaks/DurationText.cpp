/*
 * Formats a count of seconds as display text. Both formatters go through one helper that cuts the
 * count to whole seconds, so they agree on fractions and on negative or NaN input.
 */
#include "breaks/DurationText.h"

#include <cmath>
#include <limits>

namespace orvella {
namespace {

qint64 wholeSeconds(double seconds)
{
    // A negation catches NaN as well, since every comparison with NaN is false.
    if (!(seconds > 0)) // also NaN
        return 0;
    if (seconds >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return qint64(std::trunc(seconds));
}

} // namespace

QString clockText(double seconds)
{
    const qint64 whole = wholeSeconds(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString shortDurationText(double seconds)
{
    const qint64 whole = wholeSeconds(seconds);
    // From 60 seconds up: 60 gives "1m 0s" and 59.9 gives "59s".
    if (whole > 59)
        return QStringLiteral("%1m %2s").arg(whole / 60).arg(whole % 60);
    return QStringLiteral("%1s").arg(whole);
}

} // namespace orvella
