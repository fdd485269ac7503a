/*
 * Tracks whether the desktop prefers a dark colour scheme by reading the portal's Settings
 * interface over the session bus. It also listens for the portal's SettingChanged signal. The
 * constructor subscribes to that signal and then calls refresh() once, so `dark` holds the
 * starting value before isDark() is asked. refresh() asks the freedesktop appearance key first and
 * falls back to the GNOME key only when the first gives no preference. darkFromSetting() turns
 * either raw value into dark, light or no answer. changed() is emitted only when the stored flag
 * actually flips.
 */
#include "platform/linux/PortalSystemAppearance.h"

#include "platform/Trace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

namespace orvella {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString gnomeNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString colorSchemeKey = QStringLiteral("color-scheme");
// A missing portal answers at once; a portal that hangs must not hold up start-up.
constexpr int readTimeoutMs = 1000;

// The loop peels off every QDBusVariant layer, so a value wrapped once (signal) or twice (Read
// reply) yields the same inner value, while a plain value passes through unchanged.
QVariant unwrap(QVariant value)
{
    // Read() wraps the value in one more variant than the signal does.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalSystemAppearance::PortalSystemAppearance(QObject *parent)
    : SystemAppearance(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus there is neither a subscription nor a read, so `dark` stays false and
    // the desktop counts as light.
    if (!bus.isConnected())
        return;
    // The subscription is made before the first read so that later changes of either key reach
    // settingChanged().
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    refresh();
    // `dark` begins false, so it is true here only if the first refresh() found a dark preference.
    if (dark)
        trace(QStringLiteral("[SystemAppearance] desktop prefers dark"));
}

std::optional<bool> PortalSystemAppearance::darkFromSetting(const QString &nameSpace, const QString &key,
                                                            const QVariant &raw)
{
    // Any key other than color-scheme states no preference, whatever its namespace.
    if (key != colorSchemeKey)
        return std::nullopt;
    const QVariant value = unwrap(raw);
    if (nameSpace == appearanceNamespace) {
        bool ok = false;
        // In the appearance namespace 1 is dark and 2 is light; 0, any other number or a
        // non-number gives no answer so the caller can fall back, e.g. 2 gives false, 0 gives
        // nullopt.
        const uint scheme = value.toUInt(&ok);
        if (!ok || (scheme != 1 && scheme != 2))
            return std::nullopt;
        return scheme == 1;
    }
    if (nameSpace == gnomeNamespace) {
        // For GNOME only "prefer-dark" is dark; any other non-empty string, such as "default",
        // counts as light, and an empty string is no answer.
        const QString scheme = value.toString();
        if (scheme.isEmpty())
            return std::nullopt;
        return scheme == QLatin1String("prefer-dark");
    }
    return std::nullopt;
}

std::optional<bool> PortalSystemAppearance::read(const QString &nameSpace, const QString &key) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << nameSpace << key;
    // Blocks for at most readTimeoutMs; an error reply, a timeout or a reply without arguments all
    // give no answer.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, readTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return darkFromSetting(nameSpace, key, reply.arguments().constFirst());
}

void PortalSystemAppearance::refresh()
{
    std::optional<bool> preference = read(appearanceNamespace, colorSchemeKey);
    if (!preference)
        preference = read(gnomeNamespace, colorSchemeKey);
    // When neither key answers, the desktop counts as light.
    const bool now = preference.value_or(false);
    if (now == dark)
        return;
    dark = now;
    Q_EMIT changed();
}

void PortalSystemAppearance::settingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    if (key != colorSchemeKey || (nameSpace != appearanceNamespace && nameSpace != gnomeNamespace))
        return;
    // Either key can change what the pair says: read the pair again.
    Q_UNUSED(value);
    refresh();
}

} // namespace orvella
