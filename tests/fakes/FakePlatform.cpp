#include "fakes/FakePlatform.h"

namespace orvella {

FakePlatform::FakePlatform()
    : services(std::make_unique<PlatformServices>())
{
    auto c = std::make_unique<FakeClock>();
    auto d = std::make_unique<FakeDisplays>();
    auto p = std::make_unique<FakePaths>();
    auto u = std::make_unique<FakeUserDefaults>();
    clock = c.get();
    displays = d.get();
    paths = p.get();
    userDefaults = u.get();
    services->clock = std::move(c);
    services->displays = std::move(d);
    services->paths = std::move(p);
    services->userDefaults = std::move(u);
    auto r = std::make_unique<FakeProcessRunner>();
    auto dp = std::make_unique<FakeDesktopPicture>();
    auto l = std::make_unique<FakeLockScreenSystem>();
    processRunner = r.get();
    desktopPicture = dp.get();
    lockScreen = l.get();
    services->processRunner = std::move(r);
    services->desktopPicture = std::move(dp);
    services->lockScreen = std::move(l);
    auto players = std::make_unique<FakePlayerFactory>();
    auto surfaces = std::make_unique<FakeWallpaperSurfaceFactory>();
    auto appearance = std::make_unique<FakeSystemAppearance>();
    playerFactory = players.get();
    wallpaperSurfaces = surfaces.get();
    systemAppearance = appearance.get();
    services->playerFactory = std::move(players);
    services->wallpaperSurfaces = std::move(surfaces);
    services->systemAppearance = std::move(appearance);
}

} // namespace orvella
