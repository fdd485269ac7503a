/*
 * Builds the process's long-lived objects and ties them together. Options::fromSettings gathers
 * the backend, web site and update addresses. withGuiServices supplies a widget-based file dialog
 * to a platform that brings none. The constructor then builds every member from the platform
 * services and the members before it, passing references. It closes the one cycle, between the API
 * client and its token refresher, afterwards. The destructor only closes the settings window; the
 * members then go in reverse declaration order.
 */
#include "app/CompositionRoot.h"

#include "account/AccountSettings.h"
#include "account/AuthManager.h"
#include "account/DeviceIdentity.h"
#include "account/KeychainStore.h"
#include "account/TelemetryReporter.h"
#include "account/TokenRefresher.h"
#include "app/AppDelegate.h"
#include "app/WidgetFileDialogs.h"
#include "app/WindowOpener.h"
#include "breaks/BreakReminderController.h"
#include "breaks/panels/BreakOverlayPanels.h"
#include "config/ConfigStore.h"
#include "platform/PlatformServices.h"
#include "playback/DisplayCopyCache.h"
#include "playback/HEVCCache.h"
#include "playback/ThumbnailCache.h"
#include "playback/WallpaperAppearanceTrigger.h"
#include "rotation/RotationTrigger.h"
#include "shell/LaunchAtLogin.h"
#include "settings/SettingsNavigator.h"
#include "sync/LockScreenSync.h"
#include "sync/PosterSync.h"

namespace orvella {

// The API and web site addresses come from AccountSettings and the update options from Updater.
// displayCopyPriority keeps its default, IdlePriority.
CompositionRoot::Options CompositionRoot::Options::fromSettings()
{
    Options options;
    options.api.baseUrl = AccountSettings::backendBaseUrl();
    options.webSiteBaseUrl = AccountSettings::webSiteBaseUrl();
    options.update = Updater::Options::fromSettings();
    return options;
}

namespace {
// Services of the GUI layer that a platform may leave to it.
std::unique_ptr<PlatformServices> withGuiServices(std::unique_ptr<PlatformServices> services)
{
    // Only a null slot is filled, so a file dialog service the platform supplies is kept.
    if (!services->fileDialogs)
        services->fileDialogs = std::make_unique<WidgetFileDialogs>();
    return services;
}
} // namespace

// C++ runs these initializers in the order the members are declared in CompositionRoot.h, not the
// order written here. Each one dereferences the platform or earlier members, so moving a
// declaration above something it uses would hand a constructor an object not yet built. platform
// comes first, so withGuiServices has run before any platform service is read. options comes next,
// so options.api and options.webSiteBaseUrl are set before the API client and AuthManager read
// them. The delegate comes last and gets *this with all other members built.
CompositionRoot::CompositionRoot(std::unique_ptr<PlatformServices> services, Options rootOptions)
    : platform(withGuiServices(std::move(services)))
    , options(std::move(rootOptions))
    , configStore(std::make_unique<ConfigStore>(platform->paths->appDataDir()))
    , rotationTrigger(std::make_unique<RotationTrigger>())
    , wallpaperAppearanceTrigger(std::make_unique<WallpaperAppearanceTrigger>())
    , keychainStore(std::make_unique<KeychainStore>(*platform->credentialStore))
    , deviceIdentity(std::make_unique<DeviceIdentity>(*platform->deviceInfo, *platform->userDefaults))
    , apiClient(std::make_unique<APIClient>(options.api, ClientIdentity::of(*deviceIdentity), *keychainStore))
    , tokenRefresher(std::make_unique<TokenRefresher>(*apiClient, *keychainStore, *platform->clock))
    , authManager(std::make_unique<AuthManager>(AuthManager::Services{
          *apiClient, *tokenRefresher, *keychainStore, *platform->userDefaults, *platform->clock,
          *platform->webBrowser, options.webSiteBaseUrl, deviceIdentity->deviceName()}))
    , telemetryReporter(std::make_unique<TelemetryReporter>(*apiClient, *platform->userDefaults, *platform->clock,
                                                            *deviceIdentity))
    , breakReminderController(
          std::make_unique<BreakReminderController>(*configStore, *platform->clock, *platform->displays))
    , breakOverlayPanels(std::make_unique<BreakOverlayPanels>(*breakReminderController, *platform->clock,
                                                              platform->floatingPanels.get()))
    , posterSync(std::make_unique<PosterSync>(*platform->displays, *platform->desktopPicture, *platform->paths,
                                              *platform->clock))
    , lockScreenSync(std::make_unique<LockScreenSync>(*platform->lockScreen, *platform->processRunner, *configStore,
                                                      *platform->paths, *platform->clock))
    , hevcCache(std::make_unique<HEVCCache>(*platform->paths))
    , thumbnailCache(std::make_unique<ThumbnailCache>(*platform->paths))
    , launchAtLogin(std::make_unique<LaunchAtLogin>(*platform->loginItems))
    , settingsNavigator(std::make_unique<SettingsNavigator>())
    , settingsWindowOpener(std::make_unique<WindowOpener>())
    , displayCopyCache(std::make_unique<DisplayCopyCache>(*platform->paths, options.displayCopyPriority))
    , delegate(std::make_unique<AppDelegate>(*this))
{
    // The client and its refresher need each other; both exist now.
    apiClient->setTokenRefresher(tokenRefresher.get());
}

// Members go in the reverse order; each waits for its own background work.
// The settings window goes first, while everything it shows still exists.
CompositionRoot::~CompositionRoot()
{
    // The destructor body runs before any member is destroyed, so the window closes while the
    // objects it shows are still alive.
    settingsWindowOpener->destroyWindow();
}

} // namespace orvella
