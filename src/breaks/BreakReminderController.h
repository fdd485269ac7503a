#pragma once

#include "breaks/BreakKind.h"
#include "breaks/DurationText.h"
#include "platform/Display.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <optional>

class QTimer;

namespace orvella {

class BreakOverlayModel;
class Clock;
class ConfigStore;
class Displays;

// Decides when a mini or long break is due, runs it on the chosen displays,
// and offers pause, reset and the status texts for the tray menu. It shows
// nothing itself: the panels follow breakBegan and breakEnded.
// Time toward a break is counted in one-second ticks, not read from the wall
// clock, so time the machine sleeps does not count. The break settings are
// read from the store at every tick, so edits apply within a second.
class BreakReminderController : public QObject
{
    Q_OBJECT
public:
    BreakReminderController(const ConfigStore &store, const Clock &clock, const Displays &displays,
                            QObject *parent = nullptr);
    ~BreakReminderController() override;

    static const QStringList &breakTips();

    // Starts the one-second timer; does nothing once started.
    void start();
    // One step of the timer.
    void tick();

    void beginBreak(BreakKind kind, double duration);
    // Ends the running break; nothing when none runs.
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
    BreakOverlayModel &model() const { return *overlayModel; }

Q_SIGNALS:
    // After every tick and every operation: the status and countdown texts
    // may read differently now.
    void changed();
    // A break began: one panel on each of these displays, all showing model().
    void breakBegan(const orvella::DisplayList &displays);
    // The running break ended, however: its panels go.
    void breakEnded();

private:
    std::optional<double> nextBreakIn() const;
    double secondsUntil(const QDateTime &time) const;

    const ConfigStore &store;
    const Clock &clock;
    const Displays &displays;

    QTimer *timer = nullptr;
    double miniElapsed = 0;
    double longElapsed = 0;
    std::optional<QDateTime> pausedUntil;
    std::optional<QDateTime> breakEndTime;
    std::optional<BreakKind> activeKind;
    BreakOverlayModel *overlayModel;
};

} // namespace orvella
