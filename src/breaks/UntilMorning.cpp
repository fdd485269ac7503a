/*
 * Computes a pause length that lasts up to 08:00 in the time zone of the given time.
 */
#include "breaks/UntilMorning.h"

#include <QTimeZone>

namespace orvella {

double secondsUntilMorning(const QDateTime &now)
{
    QDateTime morning(now.date(), QTime(8, 0), now.timeZone());
    if (!morning.isValid())
        morning = now;
    const double seconds = double(now.msecsTo(morning)) / 1000.0;
    // Exactly 08:00 gives 0, which is not above 0, so the result is a full 86400.
    return seconds > 0 ? seconds : seconds + 86400.0;
}

} // namespace orvella
