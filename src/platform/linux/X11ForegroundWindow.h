#pragma once

#include "platform/ForegroundWindow.h"

namespace orvella {

// The active window as the EWMH window manager announces it: the root's
// _NET_ACTIVE_WINDOW, full screen when its _NET_WM_STATE holds
// _NET_WM_STATE_FULLSCREEN. Outside X11 (or without a window manager that
// says) nothing counts as full screen.
class X11ForegroundWindow final : public ForegroundWindow
{
public:
    bool isFullScreen() const override;
};

} // namespace orvella
