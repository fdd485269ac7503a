/*
 * Stores the selected section and signals only when it actually changes.
 */
#include "settings/SettingsNavigator.h"

namespace orvella {

void SettingsNavigator::setSelection(std::optional<SidebarSection> section)
{
    if (section == selected)
        return;
    selected = section;
    Q_EMIT selectionChanged();
}

} // namespace orvella
