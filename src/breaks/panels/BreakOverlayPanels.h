#pragma once

#include "platform/Display.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace orvella {

class BreakOverlayWindow;
class BreakReminderController;
class Clock;
class FloatingPanels;

// The window side of the break reminders: one floating panel per display a
// break was given, all showing the controller's model, closed when it ends.
class BreakOverlayPanels : public QObject
{
    Q_OBJECT
public:
    // `floating` may be null (no window-system help, as in offscreen tests).
    BreakOverlayPanels(BreakReminderController &controller, const Clock &clock, FloatingPanels *floating,
                       QObject *parent = nullptr);
    ~BreakOverlayPanels() override;

    // The panels of the running break.
    QList<BreakOverlayWindow *> panels() const;

private:
    void show(const DisplayList &displays);
    void close();

    BreakReminderController &controller;
    const Clock &clock;
    FloatingPanels *floating;
    QList<QPointer<BreakOverlayWindow>> windows;
};

} // namespace orvella
