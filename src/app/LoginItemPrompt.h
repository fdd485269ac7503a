#pragma once

namespace orvella {

class ForegroundWindow;

// The first-launch question whether Orvella should start at login. It runs
// its own event loop until answered, so the wallpaper, the rotation and the
// break timers go on while it waits; it appears whether or not the desktop
// has a tray, and does not take the focus from a full-screen window.
namespace LoginItemPrompt {

// True when the user chose "Launch at Login".
bool ask(const ForegroundWindow &foreground);

} // namespace LoginItemPrompt
} // namespace orvella
