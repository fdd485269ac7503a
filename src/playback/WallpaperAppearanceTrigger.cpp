/*
 * One process-wide trigger, created on first use and shared by all callers.
 */
#include "playback/WallpaperAppearanceTrigger.h"

namespace orvella {

WallpaperAppearanceTrigger &WallpaperAppearanceTrigger::shared()
{
    static WallpaperAppearanceTrigger trigger;
    return trigger;
}

} // namespace orvella
