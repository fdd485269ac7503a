/*
 * Builds the full set of Linux platform services that the application runs on. The running desktop
 * family is detected once and decides which desktop picture service is used and how the lock
 * screen behaves. The process runner and the paths service are created first, because the desktop
 * picture and lock screen objects hold references into them.
 */
#include "platform/MakePlatform.h"

#include "platform/linux/DesktopEnvironment.h"
#include "platform/linux/FreedesktopNotifications.h"
#include "platform/linux/GSettingsDesktopPicture.h"
#include "platform/linux/LinuxLockScreen.h"
#include "platform/linux/LinuxSessionEvents.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/PlasmaDesktopPicture.h"
#include "platform/linux/MpvPlayer.h"
#include "platform/linux/OpenSslSignatureVerifier.h"
#include "platform/linux/PackageKitInstaller.h"
#include "platform/linux/PortalSystemAppearance.h"
#include "platform/linux/DesktopWebBrowser.h"
#include "platform/linux/KeychainCredentialStore.h"
#include "platform/linux/LinuxDeviceInfo.h"
#include "platform/linux/QtDisplays.h"
#include "platform/linux/QtProcessRunner.h"
#include "platform/linux/RootWindowDesktopPicture.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "platform/linux/StandardPaths.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/X11FloatingPanels.h"
#include "platform/linux/XfconfDesktopPicture.h"
#include "platform/linux/XcbWallpaperSurface.h"
#include "platform/linux/X11ForegroundWindow.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/linux/X11TrayPanel.h"

namespace orvella {

namespace {
// The desktop's own picture service, chosen by the running desktop.
std::unique_ptr<DesktopPicture> makeDesktopPicture(ProcessRunner &runner, Paths &paths, DesktopFamily family)
{
    // Every family listed here returns its own service; only "other" falls through to the
    // root-window picture below.
    switch (family) {
    case DesktopFamily::gnome:
    case DesktopFamily::cinnamon:
    case DesktopFamily::mate:
        return std::make_unique<GSettingsDesktopPicture>(runner, family);
    case DesktopFamily::kde:
        // Plasma's picture service, unlike the gsettings and xfconf ones, is given no process
        // runner.
        return std::make_unique<PlasmaDesktopPicture>();
    case DesktopFamily::xfce:
        return std::make_unique<XfconfDesktopPicture>(runner);
    case DesktopFamily::other:
        break;
    }
    // Also used for bare window managers, where no desktop service owns the picture.
    return std::make_unique<RootWindowDesktopPicture>(paths);
}
} // namespace

std::unique_ptr<PlatformServices> makePlatform()
{
    auto services = std::make_unique<PlatformServices>();
    services->clock = std::make_unique<SystemClock>();
    services->displays = std::make_unique<QtDisplays>();
    services->paths = std::make_unique<StandardPaths>();
    services->userDefaults = std::make_unique<SettingsUserDefaults>();
    services->processRunner = std::make_unique<QtProcessRunner>();
    // The family is detected once here and shared by the picture and lock screen services, so the
    // two cannot disagree about the desktop.
    const DesktopFamily family = runningDesktopFamily();
    // Both references point at objects owned by services, so the desktop picture service relies on
    // services keeping them alive for as long as it lives.
    services->desktopPicture = makeDesktopPicture(*services->processRunner, *services->paths, family);
    services->lockScreen = std::make_unique<LinuxLockScreen>(*services->processRunner, family);
    services->playerFactory = std::make_unique<MpvPlayerFactory>();
    services->wallpaperSurfaces = std::make_unique<XcbWallpaperSurfaceFactory>();
    services->systemAppearance = std::make_unique<PortalSystemAppearance>();
    services->floatingPanels = std::make_unique<X11FloatingPanels>();
    services->credentialStore = std::make_unique<KeychainCredentialStore>();
    services->deviceInfo = std::make_unique<LinuxDeviceInfo>();
    services->webBrowser = std::make_unique<DesktopWebBrowser>();
    // On construction this starts watching D-Bus and, where X has DPMS, starts sampling it.
    services->sessionEvents = std::make_unique<LinuxSessionEvents>();
    services->workspace = std::make_unique<LinuxWorkspace>();
    // fileDialogs stays empty: the open panels are Qt Widgets, which the
    // composition root installs.
    services->loginItems = std::make_unique<XdgAutostartLoginItem>();
    services->signatureVerifier = std::make_unique<OpenSslSignatureVerifier>();
    services->packageInstaller = std::make_unique<PackageKitInstaller>();
    services->foregroundWindow = std::make_unique<X11ForegroundWindow>();
    services->notifications = std::make_unique<FreedesktopNotifications>();
    services->trayPanel = std::make_unique<X11TrayPanel>();
    return services;
}

} // namespace orvella
