#pragma once

#include "platform/Clock.h"
#include "platform/CredentialStore.h"
#include "platform/DesktopNotifications.h"
#include "platform/DesktopPicture.h"
#include "platform/DeviceInfo.h"
#include "platform/Displays.h"
#include "platform/FileDialogs.h"
#include "platform/FloatingPanels.h"
#include "platform/ForegroundWindow.h"
#include "platform/LockScreenSystem.h"
#include "platform/LoginItemService.h"
#include "platform/PackageInstaller.h"
#include "platform/Paths.h"
#include "platform/Player.h"
#include "platform/ProcessRunner.h"
#include "platform/SessionEvents.h"
#include "platform/SignatureVerifier.h"
#include "platform/SystemAppearance.h"
#include "platform/TrayPanel.h"
#include "platform/UserDefaults.h"
#include "platform/WallpaperSurface.h"
#include "platform/WebBrowser.h"
#include "platform/Workspace.h"

#include <memory>

namespace orvella {

// The set of platform services one process runs with: makePlatform() builds
// the production set, tests a set of fakes. The composition root owns it and
// hands each component the services it needs; nothing else reaches for it.
struct PlatformServices
{
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Displays> displays;
    std::unique_ptr<Paths> paths;
    std::unique_ptr<UserDefaults> userDefaults;
    std::unique_ptr<ProcessRunner> processRunner;
    std::unique_ptr<DesktopPicture> desktopPicture;
    std::unique_ptr<LockScreenSystem> lockScreen;
    std::unique_ptr<PlayerFactory> playerFactory;
    std::unique_ptr<WallpaperSurfaceFactory> wallpaperSurfaces;
    std::unique_ptr<SystemAppearance> systemAppearance;
    std::unique_ptr<FloatingPanels> floatingPanels;
    std::unique_ptr<CredentialStore> credentialStore;
    std::unique_ptr<DeviceInfo> deviceInfo;
    std::unique_ptr<WebBrowser> webBrowser;
    std::unique_ptr<SessionEvents> sessionEvents;
    std::unique_ptr<Workspace> workspace;
    // The open panels need Qt Widgets, which the platform library does not
    // link: a platform may leave this empty, and the composition root then
    // installs the Qt Widgets panels.
    std::unique_ptr<FileDialogs> fileDialogs;
    std::unique_ptr<LoginItemService> loginItems;
    std::unique_ptr<SignatureVerifier> signatureVerifier;
    std::unique_ptr<PackageInstaller> packageInstaller;
    std::unique_ptr<ForegroundWindow> foregroundWindow;
    std::unique_ptr<DesktopNotifications> notifications;
    std::unique_ptr<TrayPanel> trayPanel;
};

} // namespace orvella
