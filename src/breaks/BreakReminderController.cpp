/*
 * Schedules mini and long breaks from a one-second timer. While no break or pause is active, each
 * tick adds a second to the counter of every enabled kind and starts a break when a counter
 * reaches its interval. beginBreak() fills the shared overlay model and picks the displays. The
 * break ends when the clock passes its end time, or on skip, pause or reset. The configuration is
 * reloaded on every tick, so edits apply without a restart, and the status and countdown texts are
 * derived from the same counters.
 */
#include "breaks/BreakReminderController.h"

#include "breaks/AccentColor.h"
#include "breaks/BreakLimits.h"
#include "breaks/BreakOverlayModel.h"
#include "config/ConfigStore.h"
#include "platform/Clock.h"
#include "platform/Displays.h"
#include "platform/Trace.h"

#include <QLocale>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace orvella {
namespace {

// A double as a decimal number that always shows its fraction: 10 -> "10.0".
QString decimalText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Example: 10 gives "10" and then "10.0"; 0.5 stays "0.5", and exponent forms, infinity and
    // NaN are left as they are.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QDateTime plusSeconds(const QDateTime &time, double seconds)
{
    // Bounded (about 30 000 years) so that the conversion to milliseconds is defined.
    const double bounded = std::isnan(seconds) ? 0.0 : std::clamp(seconds, -1e12, 1e12);
    // 1e12 s is 1e15 ms, well within a long long; NaN counts as no offset.
    return time.addMSecs(std::llround(bounded * 1000.0));
}

} // namespace

BreakReminderController::BreakReminderController(const ConfigStore &store, const Clock &clock,
                                                 const Displays &displays, QObject *parent)
    : QObject(parent)
    , store(store)
    , clock(clock)
    , displays(displays)
    , overlayModel(new BreakOverlayModel(this))
{
    // The QPointer makes a Skip pressed after the controller is gone do nothing.
    overlayModel->onSkip = [self = QPointer<BreakReminderController>(this)] {
        if (self)
            self->skip();
    };
}

BreakReminderController::~BreakReminderController() = default;

const QStringList &BreakReminderController::breakTips()
{
    static const QStringList tips{
        tr("Look at something 20 feet away for 20 seconds."),
        tr("Roll your shoulders backward, slowly."),
        tr("Stand up and stretch your arms overhead."),
        tr("Relax your jaw and unclench your teeth."),
        tr("Take five slow, deep breaths."),
        tr("Blink several times to re-wet your eyes."),
        tr("Roll your neck gently side to side."),
        tr("Shake out your hands and wrists."),
        tr("Stretch your legs, stand and walk a few steps."),
        tr("Sit up straight and drop your shoulders."),
    };
    return tips;
}

void BreakReminderController::start()
{
    // Repeated calls keep the single timer.
    if (timer)
        return;
    timer = new QTimer(this);
    timer->setInterval(1000);
    // A precise timer keeps ticks close to one second, because the elapsed counters count each
    // tick as one second.
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &BreakReminderController::tick);
    timer->start();
}

void BreakReminderController::tick()
{
    if (activeKind) {
        if (!breakEndTime)
            return;
        // The end is decided by the clock, while the ring counts down by one per tick and never
        // goes below 0.
        if (clock.now().msecsTo(*breakEndTime) <= 0) {
            endBreak();
        } else {
            overlayModel->setRemainingSeconds(std::max(overlayModel->remainingSeconds() - 1, 0));
            Q_EMIT changed();
        }
        return;
    }

    if (pausedUntil) {
        if (clock.now() < *pausedUntil) {
            // changed() still fires so the pause countdown refreshes. An expired pause is cleared
            // and counting resumes in the same tick.
            Q_EMIT changed();
            return;
        }
        pausedUntil.reset();
    }

    const BreakReminderConfig config = store.load().breakReminder;
    // Only enabled kinds count, and nothing counts during a break or a pause. An interval of 0
    // starts a break on the next tick that counts.
    if (config.miniBreakEnabled)
        miniElapsed += 1;
    if (config.longBreakEnabled) {
        longElapsed += 1;
        // A long break takes precedence over a mini break due on the same tick and restarts both
        // counters. Example: a 60-minute interval fires when longElapsed reaches 3600.
        if (longElapsed >= usableBreakIntervalMinutes(config.longBreakIntervalMinutes) * 60) {
            beginBreak(BreakKind::long_, config.longBreakDurationSeconds);
            miniElapsed = 0;
            longElapsed = 0;
            Q_EMIT changed();
            return;
        }
    }
    if (config.miniBreakEnabled && miniElapsed >= usableBreakIntervalMinutes(config.miniBreakIntervalMinutes) * 60) {
        beginBreak(BreakKind::mini, config.miniBreakDurationSeconds);
        // A mini break restarts only its own counter, so long breaks keep their schedule.
        miniElapsed = 0;
    }
    Q_EMIT changed();
}

void BreakReminderController::beginBreak(BreakKind kind, double requestedDuration)
{
    const double duration = usableBreakDurationSeconds(requestedDuration);
    const BreakReminderConfig config = store.load().breakReminder;
    const QDateTime start = clock.now();
    activeKind = kind;
    breakEndTime = plusSeconds(start, duration);

    overlayModel->setKind(kind);
    // Rounded up, so 20.4 s shows as 21.
    overlayModel->setRemainingSeconds(static_cast<int>(std::ceil(duration)));
    overlayModel->startTime = start;
    overlayModel->duration = duration;
    const QStringList &tips = breakTips();
    // bounded(n) yields 0 to n − 1, a valid index into the non-empty tip list.
    overlayModel->setTip(tips.at(int(QRandomGenerator::system()->bounded(quint32(tips.size())))));
    overlayModel->setAccentColor(colorFromHex(config.accentColorHex));
    overlayModel->setMaterial(config.overlayMaterial);

    DisplayList chosen;
    // Without a main display the list stays empty, and the break still begins.
    if (config.showOnAllDisplays)
        chosen = displays.displays();
    else if (const auto main = displays.mainDisplay())
        chosen.append(*main);

    Q_EMIT breakBegan(chosen);

    trace(QStringLiteral("breakReminder: triggered ") + breakKindName(kind) + QStringLiteral(" duration=")
          + decimalText(duration) + QStringLiteral("s screens=") + QString::number(chosen.size()));
}

void BreakReminderController::endBreak()
{
    // Does nothing without an active break, so skip, pause and reset may all call it freely.
    if (!activeKind)
        return;
    activeKind.reset();
    breakEndTime.reset();
    Q_EMIT breakEnded();
    Q_EMIT changed();
}

void BreakReminderController::skip()
{
    endBreak();
}

void BreakReminderController::pause(double seconds)
{
    endBreak();
    // A pause does not reset the counters, so counting resumes where it stopped. A zero or
    // negative pause ends on the next tick.
    pausedUntil = plusSeconds(clock.now(), seconds);
    trace(QStringLiteral("breakReminder: paused until ")
          + pausedUntil->toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000"));
    Q_EMIT changed();
}

void BreakReminderController::reset()
{
    miniElapsed = 0;
    longElapsed = 0;
    pausedUntil.reset();
    // Counters and the pause are cleared along with any break. When a break was active, changed()
    // fires twice.
    endBreak();
    Q_EMIT changed();
}

double BreakReminderController::secondsUntil(const QDateTime &time) const
{
    // Negative once the time has passed.
    return double(clock.now().msecsTo(time)) / 1000.0;
}

std::optional<double> BreakReminderController::nextBreakIn() const
{
    const BreakReminderConfig config = store.load().breakReminder;
    std::optional<double> next;
    if (config.miniBreakEnabled)
        next = usableBreakIntervalMinutes(config.miniBreakIntervalMinutes) * 60 - miniElapsed;
    if (config.longBreakEnabled) {
        const double remaining = usableBreakIntervalMinutes(config.longBreakIntervalMinutes) * 60 - longElapsed;
        next = next ? std::min(*next, remaining) : remaining;
    }
    return next;
}

QString BreakReminderController::statusText() const
{
    if (activeKind)
        return *activeKind == BreakKind::long_ ? tr("Long Break in progress") : tr("Mini Break in progress");
    if (pausedUntil)
        return tr("Paused for %1").arg(shortDurationText(secondsUntil(*pausedUntil)));
    const auto next = nextBreakIn();
    if (!next)
        return tr("No breaks enabled");
    return tr("Next break in %1").arg(shortDurationText(*next));
}

QString BreakReminderController::countdownText() const
{
    if (activeKind)
        return breakEndTime ? clockText(secondsUntil(*breakEndTime)) : QStringLiteral("--:--");
    if (pausedUntil)
        return tr("Paused for %1").arg(shortDurationText(secondsUntil(*pausedUntil)));
    const auto next = nextBreakIn();
    return next ? clockText(*next) : QStringLiteral("--:--");
}

} // namespace orvella
