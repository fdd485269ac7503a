#include "platform/linux/LinuxPlatform.h"

#include "platform/linux/QtDisplays.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "platform/linux/StandardPaths.h"
#include "platform/linux/SystemClock.h"

namespace orvella {

std::unique_ptr<PlatformServices> makeLinuxPlatform()
{
    auto services = std::make_unique<PlatformServices>();
    services->clock = std::make_unique<SystemClock>();
    services->displays = std::make_unique<QtDisplays>();
    services->paths = std::make_unique<StandardPaths>();
    services->userDefaults = std::make_unique<SettingsUserDefaults>();
    return services;
}

} // namespace orvella
