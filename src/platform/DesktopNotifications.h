#pragma once

#include <QString>

namespace orvella {

// A short message in the desktop's notification area.
class DesktopNotifications
{
public:
    virtual ~DesktopNotifications() = default;

    // Returns at once: true when the message went to a running notification
    // server, false when none runs.
    virtual bool notify(const QString &title, const QString &body) = 0;
};

} // namespace orvella
