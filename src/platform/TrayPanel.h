#pragma once

#include <QRect>

#include <optional>

namespace orvella {

// What can be told about the panel that holds the tray icon.
class TrayPanel
{
public:
    virtual ~TrayPanel() = default;

    // True for a dark panel, false for a light one; empty when it cannot be
    // told (the caller then goes by the desktop's appearance).
    // `iconGeometry` is where the icon sits on the screen, if known.
    virtual std::optional<bool> isDark(const QRect &iconGeometry) const = 0;
};

} // namespace orvella
