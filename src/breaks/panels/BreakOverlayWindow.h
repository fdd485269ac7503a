#pragma once

#include "platform/Display.h"

#include <QRect>
#include <QWidget>

namespace orvella {

class BreakOverlayModel;
class BreakOverlayView;
class Clock;
class FloatingPanels;

// The floating panel of a break on one display: 80 % of the display's visible
// area, centred, transparent around its rounded card. It is shown without
// activating the application and never takes keyboard focus, so clicking
// Skip leaves the user's window in front. The window manager does not manage
// it, so it shows above full-screen windows too. Closing hides it; its owner
// deletes it.
class BreakOverlayWindow : public QWidget
{
    Q_OBJECT
public:
    // `panels` may be null (no window-system help, as in offscreen tests).
    BreakOverlayWindow(const Display &display, BreakOverlayModel &model, const Clock &clock,
                       FloatingPanels *panels);

    // 0.8 of the visible frame, centred on its centre.
    static QRect panelRect(const QRect &visibleFrame);

    // Shows the panel above other windows without making the application active.
    void orderFrontRegardless();

    BreakOverlayView *view() const { return content; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    BreakOverlayView *content = nullptr;
    bool translucent = false;
};

} // namespace orvella
