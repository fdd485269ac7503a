#pragma once

#include "platform/TrayPanel.h"

namespace orvella {

// The tray host's _NET_SYSTEM_TRAY_COLORS (system tray protocol 0.4): the
// colour it wants icons drawn in. A light foreground means a dark panel.
class X11TrayPanel final : public TrayPanel
{
public:
    std::optional<bool> isDark() const override;
};

} // namespace orvella
