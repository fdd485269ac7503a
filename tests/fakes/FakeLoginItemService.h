/*
 * Keeps the login item's status in `current` and logs each register or unregister call in `calls`.
 * A call that succeeds moves the status to enabled or notRegistered.
 */
#pragma once

#include "platform/LoginItemService.h"

#include <QStringList>

namespace orvella {

// A login item held in memory. `nextFailure` makes the next register or
// unregister fail with that description.
class FakeLoginItemService final : public LoginItemService
{
public:
    LoginItemStatus status() const override { return current; }
    std::optional<QString> registerApp() override
    {
        calls.append(QStringLiteral("register"));
        // A queued failure leaves `current` unchanged and returns its text as the error.
        if (failNext())
            return lastFailure;
        current = LoginItemStatus::enabled;
        return std::nullopt;
    }
    std::optional<QString> unregisterApp() override
    {
        calls.append(QStringLiteral("unregister"));
        if (failNext())
            return lastFailure;
        current = LoginItemStatus::notRegistered;
        return std::nullopt;
    }
    QString programPath() const override { return program; }

    LoginItemStatus current = LoginItemStatus::notRegistered;
    QString program = QStringLiteral("/usr/bin/orvella");
    std::optional<QString> nextFailure;
    QStringList calls;

private:
    // Consumes nextFailure so that only one call fails. The text is copied into lastFailure
    // because the optional is reset before the caller returns it.
    bool failNext()
    {
        if (!nextFailure)
            return false;
        lastFailure = *nextFailure;
        nextFailure.reset();
        return true;
    }
    QString lastFailure;
};

} // namespace orvella
