#pragma once

#include "platform/PlatformServices.h"

#include <memory>

namespace orvella {

// The production set of platform services on Linux. Needs a QGuiApplication.
std::unique_ptr<PlatformServices> makeLinuxPlatform();

} // namespace orvella
