#pragma once

#include "fakes/FakeClock.h"
#include "fakes/FakeCredentialStore.h"
#include "fakes/FakeDesktopPicture.h"
#include "fakes/FakeDeviceInfo.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakeFileDialogs.h"
#include "fakes/FakeFloatingPanels.h"
#include "fakes/FakeForegroundWindow.h"
#include "fakes/FakeLockScreenSystem.h"
#include "fakes/FakeLoginItemService.h"
#include "fakes/FakePackageInstaller.h"
#include "fakes/FakeDesktopNotifications.h"
#include "fakes/FakePaths.h"
#include "fakes/FakePlayer.h"
#include "fakes/FakeProcessRunner.h"
#include "fakes/FakeSignatureVerifier.h"
#include "fakes/FakeSystemAppearance.h"
#include "fakes/FakeTrayPanel.h"
#include "fakes/FakeUserDefaults.h"
#include "fakes/FakeWallpaperSurface.h"
#include "fakes/FakeWebBrowser.h"
#include "fakes/FakeWorkspace.h"
#include "platform/PlatformServices.h"

#include <memory>

namespace orvella {

// A whole platform set of fakes, enough for the composition root and the
// launch, with typed access for the test. The set itself is handed over
// with take(); the typed pointers stay valid while it lives.
struct FakePlatform
{
    FakePlatform();
    std::unique_ptr<PlatformServices> take() { return std::move(services); }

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
    FakeFloatingPanels *floatingPanels;
    FakeCredentialStore *credentialStore;
    FakeDeviceInfo *deviceInfo;
    FakeWebBrowser *webBrowser;
    // Plain SessionEvents: a test emits its signals itself.
    SessionEvents *sessionEvents;
    FakeWorkspace *workspace;
    FakeFileDialogs *fileDialogs;
    FakeLoginItemService *loginItems;
    FakeSignatureVerifier *signatureVerifier;
    FakePackageInstaller *packageInstaller;
    FakeForegroundWindow *foregroundWindow;
    FakeDesktopNotifications *notifications;
    FakeTrayPanel *trayPanel;
};

} // namespace orvella
