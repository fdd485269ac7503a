/*
 * Turns the on/off request into a call on the login-item service, reading the system's status
 * first and acting only when it differs from the request. Each request and each failure message is
 * traced.
 */
#include "shell/LaunchAtLogin.h"

#include "platform/Trace.h"

namespace orvella {
namespace {

QString number(LoginItemStatus status)
{
    // The status is traced as its underlying integer.
    return QString::number(static_cast<int>(status));
}

} // namespace

LaunchAtLogin::LaunchAtLogin(LoginItemService &loginItems)
    : service(loginItems)
{
}

LoginItemStatus LaunchAtLogin::status() const
{
    return service.status();
}

void LaunchAtLogin::setEnabled(bool enabled)
{
    trace(QStringLiteral("[LaunchAtLogin] setEnabled(") + (enabled ? QStringLiteral("true") : QStringLiteral("false"))
          + QStringLiteral(") called, current status=") + number(service.status())
          + QStringLiteral(" bundlePath=") + service.programPath());
    const LoginItemStatus current = service.status();
    std::optional<QString> failure;
    if (enabled) {
        // Anything but enabled (approval pending, program moved) registers again.
        if (current == LoginItemStatus::enabled)
            return;
        failure = service.registerApp();
        if (!failure) {
            trace(QStringLiteral("[LaunchAtLogin] register() succeeded, new status=") + number(service.status()));
            return;
        }
    } else {
        // Disabling touches only an enabled item; any other status is left as it is.
        if (current != LoginItemStatus::enabled)
            return;
        failure = service.unregisterApp();
        if (!failure)
            return;
    }
    // Reached only when registerApp or unregisterApp returned a message.
    trace(QStringLiteral("[LaunchAtLogin] toggle FAILED: ") + *failure);
}

} // namespace orvella
