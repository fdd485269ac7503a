/*
 * Binds the base observer's first announcement to screenLocked and its second to screenUnlocked,
 * and maps the two methods onto the matching callbacks.
 */
#pragma once

#include "rotation/SessionEventObserver.h"

namespace orvella {

// The session's lock and unlock announcements as onLock and onUnlock.
class ScreenLockObserver : public SessionEventObserver
{
    Q_OBJECT
public:
    ScreenLockObserver(SessionEvents &events, std::function<void()> onLock, std::function<void()> onUnlock,
                       QObject *parent = nullptr)
        : SessionEventObserver(events, &SessionEvents::screenLocked, &SessionEvents::screenUnlocked,
                               std::move(onLock), std::move(onUnlock), parent)
    {
    }

    void screenLocked() const { first(); }
    void screenUnlocked() const { second(); }
};

} // namespace orvella
