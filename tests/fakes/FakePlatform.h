#pragma once

#include "fakes/FakeClock.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakePaths.h"
#include "fakes/FakeUserDefaults.h"
#include "platform/PlatformServices.h"

#include <memory>

namespace orvella {

// A whole platform set of fakes, with typed access for the test.
struct FakePlatform
{
    FakePlatform();
    std::unique_ptr<PlatformServices> services;
    FakeClock *clock;
    FakeDisplays *displays;
    FakePaths *paths;
    FakeUserDefaults *userDefaults;
};

} // namespace orvella
