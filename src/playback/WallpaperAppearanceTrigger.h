#pragma once

#include "config/Enumerations.h"

#include <functional>

namespace orvella {

// Process-wide relay from the settings to the wallpaper engine: the engine
// registers itself here, the settings call apply with the mode the user chose.
class WallpaperAppearanceTrigger
{
public:
    static WallpaperAppearanceTrigger &shared();

    // Empty until an engine registers; a later engine replaces an earlier one.
    std::function<void(AppAppearance)> apply;
};

} // namespace orvella
