#pragma once

namespace orvella {

class APIClient;
class AppState;
class AuthManager;
class Clock;
class ConfigStore;
class DeviceIdentity;
class FileDialogs;
class LaunchAtLogin;
class LockScreenSync;
class PosterSync;
class RotationTrigger;
class TelemetryReporter;
class UpdaterController;
class UserDefaults;

// What the panes of the settings window work with, handed down from the
// composition root through the window: the shared state and the services
// the panes call. Every member outlives the window.
struct SettingsContext
{
    AppState &state;
    ConfigStore &configStore;
    RotationTrigger &rotationTrigger;
    FileDialogs &fileDialogs;
    // The account: sign-in, sessions and support messages.
    AuthManager &authManager;
    APIClient &apiClient;
    // The usage statistics preference and its heartbeat.
    UserDefaults &userDefaults;
    TelemetryReporter &telemetryReporter;
    // The restores of the system pictures.
    PosterSync &posterSync;
    LockScreenSync &lockScreenSync;
    // The operating system's name and version, for what the panes say about it.
    const DeviceIdentity &deviceIdentity;
    const Clock &clock;
    // The login item and the software updates.
    LaunchAtLogin &launchAtLogin;
    UpdaterController &updaterController;
};

} // namespace orvella
