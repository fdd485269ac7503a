/*
 * Reads and writes user preferences through QSettings, falling back to defaults kept in memory for
 * keys never stored. Every write and removal is synced at once.
 */
#include "platform/linux/SettingsUserDefaults.h"

namespace orvella {

SettingsUserDefaults::SettingsUserDefaults()
    : settings(QStringLiteral("halvbrook"), QStringLiteral("Orvella"))
{
}

QVariant SettingsUserDefaults::value(const QString &key) const
{
    // A stored key wins even if its value is invalid. Registered defaults answer only for keys
    // never written, or removed since.
    if (settings.contains(key))
        return settings.value(key);
    // A key with neither a stored value nor a default gives a null QVariant.
    return registered.value(key);
}

void SettingsUserDefaults::setValue(const QString &key, const QVariant &value)
{
    settings.setValue(key, value);
    settings.sync();
}

void SettingsUserDefaults::remove(const QString &key)
{
    settings.remove(key);
    settings.sync();
}

void SettingsUserDefaults::registerDefaults(const QVariantMap &defaults)
{
    // Registering a key again replaces its earlier default. Stored values are untouched.
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        registered.insert(it.key(), it.value());
}

} // namespace orvella
