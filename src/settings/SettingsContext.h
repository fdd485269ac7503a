#pragma once

namespace orvella {

class ConfigStore;
class RotationTrigger;

// What the panes of the settings window work with, handed down from the
// composition root through the window: the shared state and the services
// the panes call. Every member outlives the window.
struct SettingsContext
{
    ConfigStore &configStore;
    RotationTrigger &rotationTrigger;
};

} // namespace orvella
