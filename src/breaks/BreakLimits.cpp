/*
 * Clamps configured break values into their usable range; a NaN duration becomes 0 and a NaN
 * interval the one-week maximum.
 */
#include "breaks/BreakLimits.h"

#include <algorithm>
#include <cmath>

namespace orvella {

double usableBreakDurationSeconds(double seconds)
{
    if (std::isnan(seconds))
        return 0;
    return std::clamp(seconds, 0.0, maxBreakDurationSeconds);
}

double usableBreakIntervalMinutes(double minutes)
{
    if (std::isnan(minutes))
        return maxBreakIntervalMinutes;
    return std::clamp(minutes, 0.0, maxBreakIntervalMinutes);
}

} // namespace orvella
