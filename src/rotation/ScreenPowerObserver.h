#pragma once

#include <QObject>

#include <functional>

namespace orvella {

class SessionEvents;

// Turns the session's display sleep and wake announcements into two
// callbacks, one call per announcement. Registers at construction and stays
// registered for its lifetime.
class ScreenPowerObserver : public QObject
{
    Q_OBJECT
public:
    // Listens to the installed platform's session events.
    ScreenPowerObserver(std::function<void()> onSleep, std::function<void()> onWake, QObject *parent = nullptr);
    ScreenPowerObserver(SessionEvents &events, std::function<void()> onSleep, std::function<void()> onWake,
                        QObject *parent = nullptr);

    void screensSlept();
    void screensWoke();

    const std::function<void()> onSleep;
    const std::function<void()> onWake;

private:
    void observe(SessionEvents *events);
};

} // namespace orvella
