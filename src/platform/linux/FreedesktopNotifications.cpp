#include "platform/linux/FreedesktopNotifications.h"

#include "platform/Trace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace orvella {

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
}

bool FreedesktopNotifications::notify(const QString &title, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Only a running server: starting one on demand can hang for the whole
    // D-Bus timeout where a desktop ships a server it never starts.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service).value()) {
        trace(QStringLiteral("[Notifications] no notification server runs"));
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                       service, QStringLiteral("Notify"));
    call.setAutoStartService(false);
    // Plain text only: the body is ours, but some servers read markup.
    call << QStringLiteral("Orvella") << uint(0) << QStringLiteral("orvella") << title << body.toHtmlEscaped()
         << QStringList{} << QVariantMap{} << int(-1);
    // Never waited for on the main thread; a refusal is only traced.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher *finished) {
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError())
            trace(QStringLiteral("[Notifications] not shown: ") + reply.error().message());
        finished->deleteLater();
    });
    return true;
}

} // namespace orvella
