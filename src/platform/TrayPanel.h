#pragma once

#include <optional>

namespace orvella {

// What the tray's host says about the panel it sits in.
class TrayPanel
{
public:
    virtual ~TrayPanel() = default;

    // True for a dark panel, false for a light one; empty when the host
    // does not say (the caller then guesses from the desktop's appearance).
    virtual std::optional<bool> isDark() const = 0;
};

} // namespace orvella
