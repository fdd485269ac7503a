#pragma once

#include "platform/TrayPanel.h"

namespace orvella {

// The tray host's _NET_SYSTEM_TRAY_COLORS (system tray protocol 0.4), the
// colour it wants icons drawn in: a light foreground means a dark panel.
// Hosts that do not set it are judged by the pixels around the icon.
class X11TrayPanel final : public TrayPanel
{
public:
    std::optional<bool> isDark(const QRect &iconGeometry) const override;

private:
    static std::optional<bool> fromHostColours();
    static std::optional<bool> fromPixels(const QRect &iconGeometry);
};

} // namespace orvella
