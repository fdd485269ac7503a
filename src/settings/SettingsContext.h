#pragma once

namespace orvella {

class AppState;
class ConfigStore;
class FileDialogs;
class RotationTrigger;

// What the panes of the settings window work with, handed down from the
// composition root through the window: the shared state and the services
// the panes call. Every member outlives the window.
struct SettingsContext
{
    AppState &state;
    ConfigStore &configStore;
    RotationTrigger &rotationTrigger;
    FileDialogs &fileDialogs;
};

} // namespace orvella
