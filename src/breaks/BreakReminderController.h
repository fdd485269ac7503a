#pragma once

#include "breaks/BreakKind.h"
#include "breaks/DurationText.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

class QTimer;

namespace orvella {

class BreakOverlayModel;
class BreakOverlayWindow;
class Clock;
class ConfigStore;
class Displays;
class FloatingPanels;

// Decides when a mini or long break is due, runs it with one panel per chosen
// display, and offers pause, reset and the status texts for the tray menu.
// Time toward a break is counted in one-second ticks, not read from the wall
// clock, so time the machine sleeps does not count. The break settings are
// read from the store at every tick, so edits apply within a second.
class BreakReminderController : public QObject
{
    Q_OBJECT
public:
    // `panels` may be null (no window-system help for the panels).
    BreakReminderController(const ConfigStore &store, const Clock &clock, const Displays &displays,
                            FloatingPanels *panels, QObject *parent = nullptr);
    ~BreakReminderController() override;

    // The process-wide instance, built on the platform's services.
    static BreakReminderController &shared();

    static const QStringList &breakTips();

    // Starts the one-second timer; does nothing once started.
    void start();
    // One step of the timer.
    void tick();

    void beginBreak(BreakKind kind, double duration);
    // Ends the running break and closes its panels; nothing when none runs.
    void endBreak();
    // What the Skip button does.
    void skip();
    // Ends any break and suspends counting for that many seconds from now.
    void pause(double seconds);
    // Both counts to zero, no pause, no break.
    void reset();

    QString statusText() const;
    QString countdownText() const;

    // The state, for the menu and for tests.
    bool isStarted() const { return timer != nullptr; }
    std::optional<BreakKind> runningKind() const { return activeKind; }
    std::optional<QDateTime> pausedUntilTime() const { return pausedUntil; }
    double elapsed(BreakKind kind) const { return kind == BreakKind::long_ ? longElapsed : miniElapsed; }
    QList<BreakOverlayWindow *> panels() const;
    BreakOverlayModel &model() const { return *overlayModel; }

Q_SIGNALS:
    // After every tick and every operation: the status and countdown texts
    // may read differently now.
    void changed();

private:
    std::optional<double> nextBreakIn() const;
    double secondsUntil(const QDateTime &time) const;

    const ConfigStore &store;
    const Clock &clock;
    const Displays &displays;
    FloatingPanels *floatingPanels;

    QTimer *timer = nullptr;
    double miniElapsed = 0;
    double longElapsed = 0;
    std::optional<QDateTime> pausedUntil;
    std::optional<QDateTime> breakEndTime;
    std::optional<BreakKind> activeKind;
    QList<QPointer<BreakOverlayWindow>> overlayWindows;
    BreakOverlayModel *overlayModel;
};

} // namespace orvella
