/*
 * Keeps one overlay window per display for the running break, opening them on the controller's
 * breakBegan and closing them on breakEnded. Windows are held through QPointer, so a window
 * deleted elsewhere simply drops out of panels() and close().
 */
#include "breaks/panels/BreakOverlayPanels.h"

#include "breaks/BreakReminderController.h"
#include "breaks/panels/BreakOverlayWindow.h"

namespace orvella {

BreakOverlayPanels::BreakOverlayPanels(BreakReminderController &controller, const Clock &clock,
                                       FloatingPanels *floating, QObject *parent)
    : QObject(parent)
    , controller(controller)
    , clock(clock)
    , floating(floating)
{
    connect(&controller, &BreakReminderController::breakBegan, this, &BreakOverlayPanels::show);
    connect(&controller, &BreakReminderController::breakEnded, this, &BreakOverlayPanels::close);
}

BreakOverlayPanels::~BreakOverlayPanels()
{
    // Windows of a running break are deleted directly. Windows that close() handed to deleteLater
    // are no longer in this list.
    for (const QPointer<BreakOverlayWindow> &window : std::as_const(windows))
        delete window.data();
}

void BreakOverlayPanels::show(const DisplayList &displays)
{
    // Closing first means a new break never leaves the previous break's panels behind.
    close();
    for (const Display &display : displays) {
        auto *window = new BreakOverlayWindow(display, controller.model(), clock, floating);
        window->orderFrontRegardless();
        windows.append(window);
    }
}

void BreakOverlayPanels::close()
{
    // The list is copied and cleared before closing, so panels() reports none even while the
    // closed windows wait for deferred deletion.
    const auto closing = windows;
    windows.clear();
    for (const QPointer<BreakOverlayWindow> &window : closing) {
        if (!window)
            continue;
        window->close();
        // Later: Skip ends the break from inside the panel's own click.
        window->deleteLater();
    }
}

QList<BreakOverlayWindow *> BreakOverlayPanels::panels() const
{
    QList<BreakOverlayWindow *> list;
    for (const QPointer<BreakOverlayWindow> &window : windows) {
        if (window)
            list.append(window.data());
    }
    return list;
}

} // namespace orvella
