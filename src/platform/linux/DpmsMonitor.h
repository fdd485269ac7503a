#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace orvella {

// Display power from the X server's DPMS state. The extension sends no events,
// so the state is sampled: every transition into a power-saving level is one
// "slept", every return to "on" one "woke".
class DpmsMonitor : public QObject
{
    Q_OBJECT
public:
    // Answers whether the displays are powered down now; empty when the
    // server cannot say (the sample is then skipped).
    using Probe = std::function<std::optional<bool>()>;

    // Takes the first sample at once as the starting state; nothing is
    // signalled for it. Sampling on a timer starts with startSampling().
    explicit DpmsMonitor(Probe probe, QObject *parent = nullptr);
    ~DpmsMonitor() override;

    // A monitor on the X display named by DISPLAY; null when there is no X
    // display or it has no DPMS extension.
    static std::unique_ptr<DpmsMonitor> forX11Display();

    void startSampling(int intervalMs);
    // One sample; the timer calls this.
    void poll();

Q_SIGNALS:
    void slept();
    void woke();

private:
    Probe probe;
    bool asleep = false;
    QTimer timer;
};

} // namespace orvella
