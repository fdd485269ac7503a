/*
 * Keeps settings in memory, where values set explicitly take precedence over registered defaults.
 */
#pragma once

#include "platform/UserDefaults.h"

namespace orvella {

class FakeUserDefaults final : public UserDefaults
{
public:
    QVariant value(const QString &key) const override
    {
        // contains() rather than a value check, so a stored null variant still shadows the
        // default.
        return values.contains(key) ? values.value(key) : registered.value(key);
    }
    void setValue(const QString &key, const QVariant &value) override { values.insert(key, value); }
    // Clears only the set value, so a registered default shows through again.
    void remove(const QString &key) override { values.remove(key); }
    // A key registered again overwrites its earlier default.
    void registerDefaults(const QVariantMap &defaults) override { registered.insert(defaults); }

    QVariantMap values;
    QVariantMap registered;
};

} // namespace orvella
