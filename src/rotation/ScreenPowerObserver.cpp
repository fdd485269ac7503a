/*
 * Relays the session's display sleep and wake announcements to two callbacks. One constructor uses
 * the platform's shared session events; the other uses events the caller supplies. Both connect
 * through observe.
 */
#include "rotation/ScreenPowerObserver.h"

#include "platform/PlatformServices.h"
#include "platform/SessionEvents.h"

namespace orvella {

ScreenPowerObserver::ScreenPowerObserver(std::function<void()> sleep, std::function<void()> wake, QObject *parent)
    : QObject(parent)
    , onSleep(std::move(sleep))
    , onWake(std::move(wake))
{
    observe(platform().sessionEvents.get());
}

ScreenPowerObserver::ScreenPowerObserver(SessionEvents &events, std::function<void()> sleep,
                                         std::function<void()> wake, QObject *parent)
    : QObject(parent)
    , onSleep(std::move(sleep))
    , onWake(std::move(wake))
{
    observe(&events);
}

void ScreenPowerObserver::observe(SessionEvents *events)
{
    // With no session events, nothing is connected, so the callbacks are never called.
    if (!events)
        return;
    connect(events, &SessionEvents::screensSlept, this, &ScreenPowerObserver::screensSlept);
    connect(events, &SessionEvents::screensWoke, this, &ScreenPowerObserver::screensWoke);
}

void ScreenPowerObserver::screensSlept()
{
    // An empty callback turns the announcement into a no-op.
    if (onSleep)
        onSleep();
}

void ScreenPowerObserver::screensWoke()
{
    if (onWake)
        onWake();
}

} // namespace orvella
