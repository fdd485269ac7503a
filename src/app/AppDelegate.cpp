#include "app/AppDelegate.h"

#include "account/AuthManager.h"
#include "account/TelemetryReporter.h"
#include "app/AppIcon.h"
#include "app/ApplicationAppearance.h"
#include "app/CompositionRoot.h"
#include "app/LoginItemPrompt.h"
#include "app/MenuBarController.h"
#include "app/UpdateDialogs.h"
#include "app/WallpaperEngineAdapter.h"
#include "app/WindowOpener.h"
#include "breaks/BreakReminderController.h"
#include "config/AppState.h"
#include "config/ConfigStore.h"
#include "platform/PlatformServices.h"
#include "playback/DesktopIconsNotice.h"
#include "platform/Trace.h"
#include "playback/WallpaperAppearanceTrigger.h"
#include "playback/WallpaperEngine.h"
#include "rotation/RotationController.h"
#include "rotation/RotationTrigger.h"
#include "rotation/ScreenLockObserver.h"
#include "rotation/ScreenPowerObserver.h"
#include "shell/LaunchAtLogin.h"
#include "shell/UpdaterController.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsNavigator.h"
#include "settings/SettingsWindow.h"
#include "sync/LockScreenSync.h"

#include <QPointer>
#include <QTimer>

namespace orvella {

AppDelegate::AppDelegate(CompositionRoot &compositionRoot, QObject *parent)
    : QObject(parent)
    , root(compositionRoot)
{
    PlatformServices &platform = *root.platform;
    // Construction, in order. Components that are not built yet keep their
    // place here so that the order stays the one the launch depends on.
    // 1. WallpaperEngine: one black window per display at once. The settings
    //    reach it through the appearance trigger.
    wallpaperEngine = std::make_unique<WallpaperEngine>(*platform.displays, *platform.playerFactory,
                                                        *platform.wallpaperSurfaces, *platform.systemAppearance,
                                                        *platform.clock);
    connect(root.wallpaperAppearanceTrigger.get(), &WallpaperAppearanceTrigger::applyRequested,
            wallpaperEngine.get(), &WallpaperEngine::setWallpaperAppearanceMode);
    if (platform.notifications && platform.userDefaults)
        desktopIconsNotice = std::make_unique<DesktopIconsNotice>(*wallpaperEngine, *platform.userDefaults,
                                                                  *platform.notifications);
    // 2. AppState: loads the configuration through the store and fills the
    //    state; its appearance changes reach the whole application.
    state = std::make_unique<AppState>(AppState::Services{
        *root.configStore, *platform.displays, *platform.fileDialogs, *platform.workspace, *root.thumbnailCache,
        *root.lockScreenSync, *root.rotationTrigger, *root.wallpaperAppearanceTrigger, *platform.clock});
    connect(state.get(), &AppState::applicationAppearanceRequested, this,
            [](AppAppearance mode) { applyApplicationAppearance(mode); });
    // 3. UpdaterController: the updater starts its schedule and its dialogs
    //    are ours.
    updaterController = std::make_unique<UpdaterController>(
        Updater::Services{*platform.userDefaults, *platform.clock, *platform.paths, *platform.signatureVerifier,
                          *platform.packageInstaller},
        root.options.update, std::make_unique<UpdateDialogs>(*platform.foregroundWindow, *platform.workspace));
    // 4. The menu bar controller and the two observers start empty.
    // 5. RotationController for the engine (no timer, no groups yet).
    rotationEngine = std::make_unique<WallpaperEngineAdapter>(*wallpaperEngine, *platform.displays,
                                                              *root.displayCopyCache);
    rotationController = std::make_unique<RotationController>(
        *rotationEngine, *root.configStore, *platform.displays, *platform.clock,
        WallpaperEngineAdapter::systemWallpaperSync(*root.posterSync, *root.lockScreenSync, *root.hevcCache));
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    if (launched)
        return;
    launched = true;
    PlatformServices &platform = *root.platform;

    // 1. Application appearance.
    applyApplicationAppearance(state->appearanceMode());

    // 2. Wallpaper appearance.
    wallpaperEngine->setWallpaperAppearanceMode(state->wallpaperAppearanceMode());

    // 3. An unset usage-statistics preference reads as shared.
    platform.userDefaults->registerDefaults({{QStringLiteral("shareUsageStats"), true}});

    // 4. The saved session, if any. Sign-in callbacks arrive as orvella:// URLs,
    //    so the desktop is told (again, if the program moved) where they go.
    platform.webBrowser->registerUrlScheme(QStringLiteral("orvella"));
    root.authManager->restoreSession();

    // 5. The usage heartbeat.
    root.telemetryReporter->start();

    // 6. Rotation starts (first videos appear), then break reminders. From
    //    now on the settings can ask the rotation to look again.
    rotationController->start();
    connect(root.rotationTrigger.get(), &RotationTrigger::forceTickRequested, rotationController.get(),
            [rotation = rotationController.get()] { rotation->tick(false); });
    root.breakReminderController->start();

    // 7. First-launch login-item prompt, at most once per user: the flag is
    //    set first, so quitting while it is open never asks again. "Not Now"
    //    also removes a login item registered before.
    if (!platform.userDefaults->boolValue(QStringLiteral("hasRequestedLoginItem"))) {
        platform.userDefaults->setValue(QStringLiteral("hasRequestedLoginItem"), true);
        root.launchAtLogin->setEnabled(LoginItemPrompt::ask(*platform.foregroundWindow));
    }
    // 8. The tray item and its menu.
    menuBarController = std::make_unique<MenuBarController>(MenuBarController::Services{
        *state, *updaterController, *root.launchAtLogin, *root.breakReminderController, *root.settingsWindowOpener,
        *platform.clock, *platform.systemAppearance, *platform.trayPanel, *platform.notifications});
    // 9. The settings window: its factory, and while it is open the state
    //    refreshes itself every three seconds (one timer however often it is shown).
    WindowOpener &opener = *root.settingsWindowOpener;
    opener.disconnect(this);
    opener.setWindowFactory([this]() -> QWidget * {
        auto *window = new SettingsWindow(SettingsContext{.state = *state,
                                                          .configStore = *root.configStore,
                                                          .rotationTrigger = *root.rotationTrigger,
                                                          .fileDialogs = *root.platform->fileDialogs,
                                                          .authManager = *root.authManager,
                                                          .apiClient = *root.apiClient,
                                                          .userDefaults = *root.platform->userDefaults,
                                                          .telemetryReporter = *root.telemetryReporter,
                                                          .posterSync = *root.posterSync,
                                                          .lockScreenSync = *root.lockScreenSync,
                                                          .deviceIdentity = *root.deviceIdentity,
                                                          .clock = *root.platform->clock,
                                                          .launchAtLogin = *root.launchAtLogin,
                                                          .updaterController = *updaterController},
                                          *root.settingsNavigator);
        window->setWindowIcon(AppIcon::icon());
        return window;
    });
    // A finished sign-in brings the window forward at the account.
    connect(root.authManager.get(), &AuthManager::onSignedIn, this, [this] {
        root.settingsNavigator->setSelection(SidebarSection::profile);
        root.settingsWindowOpener->show();
    });
    connect(&opener, &WindowOpener::onShow, this, [this] { state->startRefreshTimer(); });
    connect(&opener, &WindowOpener::onClose, this, [this] { state->stopRefreshTimer(); });

    // 10. Lock: pause every player and hold them paused (a rotation step or a
    //     window X11 still counts as visible starts nothing), then the lock
    //     screen sync's lock step; unlock resumes the visible ones.
    QPointer<AppDelegate> self(this);
    screenLockObserver = std::make_unique<ScreenLockObserver>(
        *platform.sessionEvents,
        [self] {
            if (!self)
                return;
            self->wallpaperEngine->suspend(WallpaperEngine::Suspension::screenLocked);
            self->root.lockScreenSync->handleScreenLocked();
        },
        [self] {
            if (self)
                self->wallpaperEngine->lift(WallpaperEngine::Suspension::screenLocked);
        });

    // 11. Display sleep pauses and holds every player; wake re-attaches them
    //     and resumes the visible ones, unless the screen is still locked.
    screenPowerObserver = std::make_unique<ScreenPowerObserver>(
        *platform.sessionEvents,
        [self] {
            if (self)
                self->wallpaperEngine->suspend(WallpaperEngine::Suspension::displaysAsleep);
        },
        [self] {
            if (!self)
                return;
            self->wallpaperEngine->reattachPlayers();
            self->wallpaperEngine->lift(WallpaperEngine::Suspension::displaysAsleep);
        });

    trace(QStringLiteral("[AppDelegate] launched"));
}

void AppDelegate::openURLs(const QList<QUrl> &urls)
{
    // Each URL is handed on from its own turn of the event loop, in order, so
    // that an asynchronous sign-in exchange never blocks the delivery.
    for (const QUrl &url : urls)
        QTimer::singleShot(0, this, [this, url] { root.authManager->handleCallback(url); });
}

} // namespace orvella
