/*
 * Relays the session's lock and unlock announcements to two callbacks. One constructor listens to
 * the platform's shared session events; the other listens to events the caller supplies. Both go
 * through observe, which connects the two announcements.
 */
#include "rotation/ScreenLockObserver.h"

#include "platform/PlatformServices.h"
#include "platform/SessionEvents.h"

namespace orvella {

ScreenLockObserver::ScreenLockObserver(std::function<void()> lock, std::function<void()> unlock, QObject *parent)
    : QObject(parent)
    , onLock(std::move(lock))
    , onUnlock(std::move(unlock))
{
    observe(platform().sessionEvents.get());
}

ScreenLockObserver::ScreenLockObserver(SessionEvents &events, std::function<void()> lock,
                                       std::function<void()> unlock, QObject *parent)
    : QObject(parent)
    , onLock(std::move(lock))
    , onUnlock(std::move(unlock))
{
    observe(&events);
}

void ScreenLockObserver::observe(SessionEvents *events)
{
    // With no session events, nothing is connected, and the observer never calls its callbacks.
    if (!events)
        return;
    connect(events, &SessionEvents::screenLocked, this, &ScreenLockObserver::screenLocked);
    connect(events, &SessionEvents::screenUnlocked, this, &ScreenLockObserver::screenUnlocked);
}

void ScreenLockObserver::screenLocked()
{
    // An empty callback makes the announcement do nothing.
    if (onLock)
        onLock();
}

void ScreenLockObserver::screenUnlocked()
{
    if (onUnlock)
        onUnlock();
}

} // namespace orvella
