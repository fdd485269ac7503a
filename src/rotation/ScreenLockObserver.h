#pragma once

#include <QObject>

#include <functional>

namespace orvella {

class SessionEvents;

// Turns the session's lock and unlock announcements into two callbacks. Every
// announcement is passed on, repeated ones too. Registers at construction and
// stays registered for its lifetime.
class ScreenLockObserver : public QObject
{
    Q_OBJECT
public:
    // Listens to the installed platform's session events.
    ScreenLockObserver(std::function<void()> onLock, std::function<void()> onUnlock, QObject *parent = nullptr);
    ScreenLockObserver(SessionEvents &events, std::function<void()> onLock, std::function<void()> onUnlock,
                       QObject *parent = nullptr);

    void screenLocked();
    void screenUnlocked();

    const std::function<void()> onLock;
    const std::function<void()> onUnlock;

private:
    void observe(SessionEvents *events);
};

} // namespace orvella
