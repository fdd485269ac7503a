#pragma once

#include "settings/SettingsPane.h"
#include "settings/SidebarSection.h"

namespace orvella {

// Stands in for a section whose pane this version does not have yet: its
// title and a short note, nothing that looks like a working control.
class PlaceholderPane : public SettingsPane
{
    Q_OBJECT
public:
    explicit PlaceholderPane(SidebarSection section, QWidget *parent = nullptr);
};

} // namespace orvella
