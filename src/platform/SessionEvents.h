#pragma once

#include <QObject>

namespace orvella {

// What the desktop session announces about the screen: locked and unlocked,
// displays asleep and awake. Every announcement is passed on as it comes, so
// a repeated announcement gives a repeated signal; whoever needs to filter
// duplicates does so itself.
class SessionEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SessionEvents() override = default;

Q_SIGNALS:
    void screenLocked();
    void screenUnlocked();
    void screensSlept();
    void screensWoke();
};

} // namespace orvella
