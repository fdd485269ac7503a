#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace orvella {

// Small persisted flags and values outside config.json. Registered defaults
// answer for keys that were never set and are not persisted themselves.
class UserDefaults
{
public:
    virtual ~UserDefaults() = default;

    virtual QVariant value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual void registerDefaults(const QVariantMap &defaults) = 0;

    bool boolValue(const QString &key) const { return value(key).toBool(); }
};

} // namespace orvella
