#include "platform/linux/FreedesktopNotifications.h"

#include "platform/Trace.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

namespace orvella {

bool FreedesktopNotifications::notify(const QString &title, const QString &body)
{
    QDBusInterface service(QStringLiteral("org.freedesktop.Notifications"),
                           QStringLiteral("/org/freedesktop/Notifications"),
                           QStringLiteral("org.freedesktop.Notifications"), QDBusConnection::sessionBus());
    if (!service.isValid()) {
        trace(QStringLiteral("[Notifications] no notification service: ") + service.lastError().message());
        return false;
    }
    // Plain text only: the body is ours, but some servers read markup.
    const QDBusReply<uint> reply = service.call(
        QStringLiteral("Notify"), QStringLiteral("Orvella"), uint(0), QStringLiteral("orvella"), title,
        body.toHtmlEscaped(), QStringList{}, QVariantMap{}, int(-1));
    if (!reply.isValid()) {
        trace(QStringLiteral("[Notifications] not shown: ") + reply.error().message());
        return false;
    }
    return true;
}

} // namespace orvella
