#pragma once

#include "rotation/SessionEventObserver.h"

namespace orvella {

// The session's display sleep and wake announcements as onSleep and onWake.
class ScreenPowerObserver : public SessionEventObserver
{
    Q_OBJECT
public:
    ScreenPowerObserver(SessionEvents &events, std::function<void()> onSleep, std::function<void()> onWake,
                        QObject *parent = nullptr)
        : SessionEventObserver(events, &SessionEvents::screensSlept, &SessionEvents::screensWoke,
                               std::move(onSleep), std::move(onWake), parent)
    {
    }

    void screensSlept() const { first(); }
    void screensWoke() const { second(); }
};

} // namespace orvella
