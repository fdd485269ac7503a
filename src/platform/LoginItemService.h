#pragma once

#include <QString>

#include <optional>

namespace orvella {

// The login item's state as the system reports it. The numbers are the ones
// the trace shows.
enum class LoginItemStatus {
    notRegistered = 0,
    enabled = 1,
    requiresApproval = 2,
    notFound = 3,
};

// Starting the program when the user logs in. The state lives in the system
// and is read afresh every time.
class LoginItemService
{
public:
    virtual ~LoginItemService() = default;

    virtual LoginItemStatus status() const = 0;
    // Registers the running program; nothing on success, otherwise why not.
    virtual std::optional<QString> registerApp() = 0;
    // Removes the registration; nothing on success, otherwise why not.
    virtual std::optional<QString> unregisterApp() = 0;
    // The program a registration starts.
    virtual QString programPath() const = 0;
};

} // namespace orvella
