#pragma once

#include <QString>

namespace orvella {

// A short message in the desktop's notification area.
class DesktopNotifications
{
public:
    virtual ~DesktopNotifications() = default;

    // True when the desktop took the message (a notification service runs).
    virtual bool notify(const QString &title, const QString &body) = 0;
};

} // namespace orvella
