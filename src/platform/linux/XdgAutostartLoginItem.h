#pragma once

#include "platform/LoginItemService.h"

namespace orvella {

// The login item as an XDG autostart entry, $XDG_CONFIG_HOME/autostart/
// orvella.desktop, written from the embedded template with the running
// executable. Enabled means: the file exists, Orvella wrote it (its
// X-Orvella-LoginItem key), the program it names still exists, Hidden is not
// true and X-GNOME-Autostart-enabled is not false. An autostart entry of the
// same name that the user made is theirs: it counts as not registered and is
// never overwritten or removed.
class XdgAutostartLoginItem final : public LoginItemService
{
public:
    // Empty arguments mean the user's autostart folder and the running program.
    explicit XdgAutostartLoginItem(QString autostartDir = {}, QString executable = {});

    LoginItemStatus status() const override;
    std::optional<QString> registerApp() override;
    std::optional<QString> unregisterApp() override;
    QString programPath() const override;

    QString entryPath() const;

private:
    enum class Owner { none, orvella, user };
    Owner owner(QString *entry) const;

    QString autostartDir;
    QString executable;
};

} // namespace orvella
