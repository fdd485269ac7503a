/*
 * Builds one PlatformServices and fills each slot it sets with a newly made fake. It keeps a typed
 * pointer to each fake, so a test can still configure the fakes after take() hands the set over.
 */
#include "fakes/FakePlatform.h"

namespace orvella {
namespace {

// Stores the service in its slot and keeps a typed pointer to it.
template<typename Fake, typename Interface>
Fake *install(std::unique_ptr<Interface> &slot)
{
    // The slot takes ownership. The returned raw pointer lives exactly as long as the slot keeps
    // the object.
    auto fake = std::make_unique<Fake>();
    Fake *typed = fake.get();
    slot = std::move(fake);
    return typed;
}

} // namespace

// services is declared first in FakePlatform and so is initialised first, which every later
// initialiser depends on when it dereferences it. Each install<Fake> needs Fake to be convertible
// to its slot's interface.
FakePlatform::FakePlatform()
    : services(std::make_unique<PlatformServices>())
    , clock(install<FakeClock>(services->clock))
    , displays(install<FakeDisplays>(services->displays))
    , paths(install<FakePaths>(services->paths))
    , userDefaults(install<FakeUserDefaults>(services->userDefaults))
    , processRunner(install<FakeProcessRunner>(services->processRunner))
    , desktopPicture(install<FakeDesktopPicture>(services->desktopPicture))
    , lockScreen(install<FakeLockScreenSystem>(services->lockScreen))
    , playerFactory(install<FakePlayerFactory>(services->playerFactory))
    , wallpaperSurfaces(install<FakeWallpaperSurfaceFactory>(services->wallpaperSurfaces))
    , systemAppearance(install<FakeSystemAppearance>(services->systemAppearance))
    , floatingPanels(install<FakeFloatingPanels>(services->floatingPanels))
    , credentialStore(install<FakeCredentialStore>(services->credentialStore))
    , deviceInfo(install<FakeDeviceInfo>(services->deviceInfo))
    , webBrowser(install<FakeWebBrowser>(services->webBrowser))
    , sessionEvents(install<SessionEvents>(services->sessionEvents))
    , workspace(install<FakeWorkspace>(services->workspace))
    , fileDialogs(install<FakeFileDialogs>(services->fileDialogs))
    , loginItems(install<FakeLoginItemService>(services->loginItems))
    , signatureVerifier(install<FakeSignatureVerifier>(services->signatureVerifier))
    , packageInstaller(install<FakePackageInstaller>(services->packageInstaller))
    , foregroundWindow(install<FakeForegroundWindow>(services->foregroundWindow))
    , notifications(install<FakeDesktopNotifications>(services->notifications))
    , trayPanel(install<FakeTrayPanel>(services->trayPanel))
{
}

} // namespace orvella
