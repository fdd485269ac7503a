#pragma once

#include <QString>

namespace orvella {

// Both take seconds, cut them toward zero and read a negative result as 0.

// "%d:%02d": 75 gives "1:15"; minutes are not wrapped into hours (5400 gives "90:00").
QString clockText(double seconds);

// "12m 5s" above 59 seconds, otherwise "45s".
QString shortDurationText(double seconds);

} // namespace orvella
