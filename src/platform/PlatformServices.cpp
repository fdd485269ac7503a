/*
 * Keeps one process-wide PlatformServices in a function-local static. installPlatform replaces and
 * destroys any earlier set, hasPlatform reports whether one is installed, and platform() aborts
 * through qFatal when none is.
 */
#include "platform/PlatformServices.h"

#include <QtGlobal>

namespace orvella {
namespace {
std::unique_ptr<PlatformServices> &installed()
{
    static std::unique_ptr<PlatformServices> services;
    return services;
}
} // namespace

void installPlatform(std::unique_ptr<PlatformServices> services)
{
    installed() = std::move(services);
}

bool hasPlatform()
{
    return installed() != nullptr;
}

PlatformServices &platform()
{
    if (!installed())
        qFatal("Orvella: no platform services installed");
    return *installed();
}

} // namespace orvella
