#pragma once

#include "fakes/FakeClock.h"
#include "fakes/FakeDesktopPicture.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakeLockScreenSystem.h"
#include "fakes/FakePaths.h"
#include "fakes/FakeProcessRunner.h"
#include "fakes/FakePlayer.h"
#include "fakes/FakeSystemAppearance.h"
#include "fakes/FakeUserDefaults.h"
#include "fakes/FakeWallpaperSurface.h"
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
    FakeProcessRunner *processRunner;
    FakeDesktopPicture *desktopPicture;
    FakeLockScreenSystem *lockScreen;
    FakePlayerFactory *playerFactory;
    FakeWallpaperSurfaceFactory *wallpaperSurfaces;
    FakeSystemAppearance *systemAppearance;
};

} // namespace orvella
