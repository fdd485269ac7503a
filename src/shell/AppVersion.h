#pragma once

#include <QString>

namespace orvella {

// Version numbers as the package system orders them, so that what the
// updater calls newer is what the installer calls an upgrade: an optional
// epoch ("1:"), then runs of digits compared as numbers and runs of other
// characters compared by character, where "~" sorts before the end (1.0~rc1
// < 1.0) and letters before other signs; then the revision after the last "-".
// So 0.10.0 > 0.9.9 and 2.0 > 1.99.99.
namespace AppVersion {

// Negative, zero or positive as `a` is older than, the same as or newer than `b`.
int compare(const QString &a, const QString &b);

// Characters a package version may hold; anything else is refused.
bool isWellFormed(const QString &version);

} // namespace AppVersion
} // namespace orvella
