#pragma once

namespace orvella {

// Break durations and intervals as the controller uses them. config.json may
// hold anything a number can be (1e300, negative); the stored value is kept,
// but what is used is brought into a range in which the seconds arithmetic
// and the texts cannot overflow.

// Seconds, 0 to one day.
double usableBreakDurationSeconds(double seconds);
// Minutes, 0 to one week; a value that is not a number means never.
double usableBreakIntervalMinutes(double minutes);

inline constexpr double maxBreakDurationSeconds = 24 * 3600;
inline constexpr double maxBreakIntervalMinutes = 7 * 24 * 60;

} // namespace orvella
