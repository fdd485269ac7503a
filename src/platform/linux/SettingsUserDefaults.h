/*
 * Declares the QSettings-backed preferences store. `registered` holds defaults that live only in
 * memory and are consulted when `settings` lacks a key.
 */
#pragma once

#include "platform/UserDefaults.h"

#include <QSettings>

namespace orvella {

// QSettings under organisation "halvbrook", application "Orvella".
class SettingsUserDefaults final : public UserDefaults
{
public:
    SettingsUserDefaults();

    QVariant value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    void registerDefaults(const QVariantMap &defaults) override;

private:
    mutable QSettings settings;
    QVariantMap registered;
};

} // namespace orvella
