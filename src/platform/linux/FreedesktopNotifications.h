#pragma once

#include "platform/DesktopNotifications.h"

namespace orvella {

// org.freedesktop.Notifications on the session bus, which every desktop's
// notification daemon serves.
class FreedesktopNotifications final : public DesktopNotifications
{
public:
    bool notify(const QString &title, const QString &body) override;
};

} // namespace orvella
