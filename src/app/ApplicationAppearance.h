#pragma once

#include "config/Enumerations.h"

namespace orvella {

// Appearance of the application's own windows: `system` leaves Qt's platform
// theme alone; light and dark force a Fusion palette.
void applyApplicationAppearance(AppAppearance mode);

} // namespace orvella
