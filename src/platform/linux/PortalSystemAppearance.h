#pragma once

#include "platform/SystemAppearance.h"

#include <QDBusVariant>
#include <QString>

#include <optional>

namespace orvella {

// The desktop's colour scheme from xdg-desktop-portal's Settings interface:
// org.freedesktop.appearance color-scheme (1 dark, 2 light), else GNOME's
// org.gnome.desktop.interface color-scheme ("prefer-dark"). Without an
// answer the desktop counts as light.
class PortalSystemAppearance final : public SystemAppearance
{
    Q_OBJECT
public:
    explicit PortalSystemAppearance(QObject *parent = nullptr);

    bool isDark() const override { return dark; }

    // Reads the preference again; emits changed() when it switched.
    void refresh();

    // Interprets one setting value; empty when it states no preference.
    static std::optional<bool> darkFromSetting(const QString &nameSpace, const QString &key, const QVariant &value);

private Q_SLOTS:
    void settingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    std::optional<bool> read(const QString &nameSpace, const QString &key) const;

    bool dark = false;
};

} // namespace orvella
