#pragma once

class QWindow;

namespace orvella {

// What a floating reminder panel needs from the window system beyond plain
// Qt: it floats above normal windows on every desktop, stays out of the
// taskbar and pager, and is never given keyboard focus, because the user may
// be typing elsewhere when it appears.
class FloatingPanels
{
public:
    virtual ~FloatingPanels() = default;

    // Call once the native window exists (after winId()) and before it is
    // shown. The window should already carry Qt::WindowDoesNotAcceptFocus.
    virtual void prepare(QWindow &window) = 0;

    // True when a compositor blends translucent windows with what lies below;
    // without one, transparent pixels would show as black.
    virtual bool translucencyAvailable() const = 0;
};

} // namespace orvella
