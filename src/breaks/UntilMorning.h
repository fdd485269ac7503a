#pragma once

#include <QDateTime>

namespace orvella {

// Seconds from `now` to the next 08:00 of its day, or of the day after when
// 08:00 has passed (then one day of 86400 seconds later, as a pause of
// "until morning" is counted). A day whose 08:00 cannot be formed counts
// from `now`.
double secondsUntilMorning(const QDateTime &now);

} // namespace orvella
