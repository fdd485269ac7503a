#pragma once

#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

namespace orvella {

class APIClient;
class Clock;
class DeviceIdentity;
class UserDefaults;

// The opt-in heartbeat: one at launch, then whenever 23 hours have passed
// since the last success, checked every 6 hours.
class TelemetryReporter : public QObject
{
    Q_OBJECT
public:
    TelemetryReporter(APIClient &api, UserDefaults &defaults, const Clock &clock, const DeviceIdentity &device,
                      QObject *parent = nullptr);

    void start();
    // Sends one heartbeat now if the user allows it.
    QCoro::Task<> sendHeartbeat();
    // The timer's action.
    void checkHeartbeatDue();

    bool isStarted() const { return timer.isActive(); }

Q_SIGNALS:
    // A heartbeat request ended (either way).
    void heartbeatFinished();

private:
    APIClient &api;
    UserDefaults &defaults;
    const Clock &clock;
    const DeviceIdentity &device;
    QTimer timer;
};

} // namespace orvella
