/*
 * Builds everything the settings panes need in one struct: fakes for platform services, a real
 * ConfigStore in a temporary home, and real account, rotation, lock-screen and updater objects
 * wired to them. Members are initialised in declaration order, so each one takes references only
 * to those above it. The constructor creates empty clip files, writes the playlist config and only
 * then builds AppState. context() hands a pane references to all of it. signIn restores a session
 * against the local backend, and document() reads config.json back.
 */
#pragma once

#include "account/APIClient.h"
#include "account/AuthManager.h"
#include "account/DeviceIdentity.h"
#include "account/KeychainStore.h"
#include "account/TelemetryReporter.h"
#include "account/TokenRefresher.h"
#include "config/AppState.h"
#include "config/ConfigStore.h"
#include "fakes/FakeBackend.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeCredentialStore.h"
#include "fakes/FakeDesktopPicture.h"
#include "fakes/FakeDeviceInfo.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakeFileDialogs.h"
#include "fakes/FakeLockScreenSystem.h"
#include "fakes/FakeLoginItemService.h"
#include "fakes/FakePackageInstaller.h"
#include "fakes/FakePaths.h"
#include "fakes/FakeProcessRunner.h"
#include "fakes/FakeSignatureVerifier.h"
#include "fakes/FakeUpdaterUserDriver.h"
#include "fakes/FakeUserDefaults.h"
#include "fakes/FakeWebBrowser.h"
#include "fakes/FakeWorkspace.h"
#include "playback/ThumbnailCache.h"
#include "playback/WallpaperAppearanceTrigger.h"
#include "rotation/RotationTrigger.h"
#include "settings/SettingsContext.h"
#include "shell/LaunchAtLogin.h"
#include "shell/UpdaterController.h"
#include "sync/LockScreenSync.h"
#include "sync/PosterSync.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace orvella {

// The settings panes over a real store in a temporary home, with fakes for
// the displays and the panels; ~/LiveWallpapers is the default folder. The
// account objects talk to a local backend.
struct SettingsRig
{
    FakeBackend backend;
    // Listening starts during member initialisation, before api further down reads
    // backend.baseUrl(). The result is kept so a test can check it.
    bool listening = backend.listen();
    FakePaths paths;
    FakeClock clock;
    FakeDisplays displays;
    FakeFileDialogs dialogs;
    FakeWorkspace workspace;
    FakeLockScreenSystem lockScreenSystem;
    FakeProcessRunner runner;
    ConfigStore store{paths.appDataDir()};
    ThumbnailCache thumbnails{paths};
    LockScreenSync lockScreen{lockScreenSystem, runner, store, paths, clock};
    RotationTrigger rotationTrigger;
    WallpaperAppearanceTrigger appearanceTrigger;
    FakeDesktopPicture desktopPicture;
    PosterSync posterSync{displays, desktopPicture, paths, clock};
    FakeUserDefaults defaults;
    FakeCredentialStore credentials;
    FakeDeviceInfo deviceInfo;
    FakeWebBrowser browser;
    KeychainStore keychain{credentials};
    DeviceIdentity device{deviceInfo, defaults};
    APIClient api{APIClient::Options{backend.baseUrl(), std::chrono::milliseconds(2000), std::chrono::milliseconds(100)},
                  ClientIdentity::of(device), keychain};
    TokenRefresher refresher{api, keychain, clock};
    AuthManager auth{AuthManager::Services{api, refresher, keychain, defaults, clock, browser,
                                           QUrl(QStringLiteral("https://orvella.example/")), device.deviceName()}};
    TelemetryReporter telemetry{api, defaults, clock, device};
    FakeLoginItemService loginItems;
    LaunchAtLogin launchAtLogin{loginItems};
    // Updates from a feed nobody serves: checks can start, and end in an error.
    FakeSignatureVerifier verifier;
    FakePackageInstaller installer;
    // The raw pointer lets tests read what the update dialogs showed. Ownership passes to updates
    // through the unique_ptr below, so the pointer is valid for the rig's lifetime.
    FakeUpdaterUserDriver *updateDialogs = new FakeUpdaterUserDriver;
    // The feed address is local, and per the comment above nothing serves it, so checks start and
    // then end in an error.
    UpdaterController updates{Updater::Services{defaults, clock, paths, verifier, installer},
                              Updater::Options{QUrl(QStringLiteral("http://127.0.0.1:9/appcast.xml")),
                                               QByteArray(32, 'k'), QStringLiteral("0.1.0")},
                              std::unique_ptr<UpdaterUserDriver>(updateDialogs)};
    QString folder = paths.homeDir() + QStringLiteral("/LiveWallpapers");
    std::unique_ptr<AppState> state;
    // Declared last, so it records forceTickRequested only after every trigger exists. The
    // constructor clears it, so setup emissions are not counted.
    QSignalSpy forcedTicks{&rotationTrigger, &RotationTrigger::forceTickRequested};

    explicit SettingsRig(int videoCount, const std::function<void(PlaylistConfig &)> &configure = {})
    {
        // Opening WriteOnly creates zero-byte files named clip1.mp4 to clipN.mp4. For videoCount 3
        // these are clip1, clip2 and clip3; for 0 the folder stays empty.
        QDir().mkpath(folder);
        for (int i = 0; i < videoCount; ++i) {
            QFile file(folder + QStringLiteral("/clip%1.mp4").arg(i + 1));
            file.open(QIODevice::WriteOnly);
        }
        // The folder and a fixed lastAdvanced are written before configure runs, so a test's
        // configure can override either one.
        store.update([&](PlaylistConfig &c) {
            c.folderPath = folder;
            c.lastAdvanced = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
            if (configure)
                configure(c);
        });
        // Wired after construction, because api is built before refresher and refresher takes api.
        api.setTokenRefresher(&refresher);
        // As the launch registers it.
        defaults.registerDefaults({{QStringLiteral("shareUsageStats"), true}});
        // Built after the config is written, so AppState starts from this folder and these files.
        state = std::make_unique<AppState>(AppState::Services{store, displays, dialogs, workspace, thumbnails, lockScreen,
                                                               rotationTrigger, appearanceTrigger, clock});
        forcedTicks.clear();
    }
    ~SettingsRig()
    {
        // Waits for background copies and thumbnail work before the members they use are
        // destroyed.
        state->waitForCopies();
        thumbnails.waitForWork();
    }

    SettingsContext context()
    {
        return SettingsContext{.state = *state,
                               .configStore = store,
                               .rotationTrigger = rotationTrigger,
                               .fileDialogs = dialogs,
                               .authManager = auth,
                               .apiClient = api,
                               .userDefaults = defaults,
                               .telemetryReporter = telemetry,
                               .posterSync = posterSync,
                               .lockScreenSync = lockScreen,
                               .deviceIdentity = device,
                               .clock = clock,
                               .launchAtLogin = launchAtLogin,
                               .updaterController = updates};
    }

    // Signed in as a launch finds it: tokens the backend accepts, the
    // remembered user, and the profile loaded from the backend.
    void signIn()
    {
        // The tokens come from the backend, so it accepts them. They go straight into the fake
        // credential store, and the launch path reads them back from there.
        const auto [access, refresh] = backend.issueTokens();
        credentials.items.insert(QStringLiteral("com.halvbrook.orvella/session-token"), access.toUtf8());
        credentials.items.insert(QStringLiteral("com.halvbrook.orvella/refresh-token"), refresh.toUtf8());
        // The marker a sign-in leaves, without which a launch leaves the store alone.
        defaults.setValue(QStringLiteral("hasSavedSignIn"), true);
        // Blocks until the restore coroutine finishes; the profile loads it starts are then
        // awaited in settleAccount.
        QCoro::waitFor(auth.restoreSession());
        settleAccount();
    }
    // Until no profile refresh runs (real requests to the local backend).
    void settleAccount()
    {
        // Gives the profile requests to the local backend up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!auth.isLoadingSessions(), 10000);
    }

    // config.json as written.
    QJsonObject document() const
    {
        QFile file(store.fileURL());
        // An empty object stands for a config that has not been written.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // An empty object when the key is absent.
    QJsonObject perScreen() const { return document().value(QStringLiteral("perScreen")).toObject(); }
};

} // namespace orvella
