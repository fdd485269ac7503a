#pragma once

#include "platform/PlatformServices.h"

#include <memory>

namespace orvella {

// The production services of the system this build is for, defined by the
// platform library the build picks (src/platform/<system>/). Needs a
// QGuiApplication.
std::unique_ptr<PlatformServices> makePlatform();

} // namespace orvella
