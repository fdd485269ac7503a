#pragma once

#include "platform/LoginItemService.h"

namespace orvella {

// Registers or unregisters the program as a login item. It keeps no state:
// the status is the system's, read afresh each time; errors are traced, and
// callers read the status again to show what it is.
class LaunchAtLogin
{
public:
    explicit LaunchAtLogin(LoginItemService &service);

    void setEnabled(bool enabled);

    LoginItemStatus status() const;
    bool isEnabled() const { return status() == LoginItemStatus::enabled; }

private:
    LoginItemService &service;
};

} // namespace orvella
