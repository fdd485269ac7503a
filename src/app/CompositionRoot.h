#pragma once

#include "account/APIClient.h"
#include "shell/Updater.h"

#include <QThread>
#include <QUrl>

#include <memory>

namespace orvella {

class AppDelegate;
class AuthManager;
class BreakOverlayPanels;
class BreakReminderController;
class ConfigStore;
class DeviceIdentity;
class DisplayCopyCache;
class HEVCCache;
class KeychainStore;
class LaunchAtLogin;
class LockScreenSync;
class PosterSync;
class RotationTrigger;
class SettingsNavigator;
class TelemetryReporter;
class ThumbnailCache;
class TokenRefresher;
class WallpaperAppearanceTrigger;
class WindowOpener;
struct PlatformServices;

// The one place that builds the process's long-lived objects. Right after the
// platform services exist it builds, on the main thread, the process-wide
// instances in the order their collaborators need, handing each its
// collaborators through its constructor, and then the application delegate,
// which builds the engine, the state, the updater and the rotation in the
// start-up order. It owns all of them; they go in the reverse order.
class CompositionRoot
{
public:
    struct Options
    {
        APIClient::Options api;
        QUrl webSiteBaseUrl;
        // Where updates come from and the key they are checked with.
        Updater::Options update;
        // Display-size copies are made only with CPU time nothing else wants.
        QThread::Priority displayCopyPriority = QThread::IdlePriority;

        // The build's addresses, as the environment may override them.
        static Options fromSettings();
    };

    CompositionRoot(std::unique_ptr<PlatformServices> platform, Options options);
    ~CompositionRoot();
    CompositionRoot(const CompositionRoot &) = delete;
    CompositionRoot &operator=(const CompositionRoot &) = delete;

    const std::unique_ptr<PlatformServices> platform;
    const Options options;

    // The process-wide instances.
    const std::unique_ptr<ConfigStore> configStore;
    const std::unique_ptr<RotationTrigger> rotationTrigger;
    const std::unique_ptr<WallpaperAppearanceTrigger> wallpaperAppearanceTrigger;
    const std::unique_ptr<KeychainStore> keychainStore;
    const std::unique_ptr<DeviceIdentity> deviceIdentity;
    const std::unique_ptr<APIClient> apiClient;
    const std::unique_ptr<TokenRefresher> tokenRefresher;
    const std::unique_ptr<AuthManager> authManager;
    const std::unique_ptr<TelemetryReporter> telemetryReporter;
    const std::unique_ptr<BreakReminderController> breakReminderController;
    const std::unique_ptr<BreakOverlayPanels> breakOverlayPanels;
    const std::unique_ptr<PosterSync> posterSync;
    const std::unique_ptr<LockScreenSync> lockScreenSync;
    const std::unique_ptr<HEVCCache> hevcCache;
    const std::unique_ptr<ThumbnailCache> thumbnailCache;
    const std::unique_ptr<LaunchAtLogin> launchAtLogin;
    // The settings window's selected section, and the opener that shows the
    // window; the delegate installs the window's factory at launch.
    const std::unique_ptr<SettingsNavigator> settingsNavigator;
    const std::unique_ptr<WindowOpener> settingsWindowOpener;
    const std::unique_ptr<DisplayCopyCache> displayCopyCache;

    // Owns the rest and runs the launch.
    const std::unique_ptr<AppDelegate> delegate;
};

} // namespace orvella
