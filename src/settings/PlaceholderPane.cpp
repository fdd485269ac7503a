/*
 * Builds a gray section titled and iconed from the given sidebar section, holding only a "Coming
 * soon." caption, and adds it to the pane.
 */
#include "settings/PlaceholderPane.h"

#include "settings/SettingsCaption.h"
#include "settings/SettingsSection.h"

namespace orvella {

PlaceholderPane::PlaceholderPane(SidebarSection section, QWidget *parent)
    : SettingsPane(parent)
{
    auto *box = new SettingsSection(SidebarSections::title(section), SidebarSections::symbol(section),
                                    SettingsSection::Tint::gray, this);
    box->addWidget(new SettingsCaption(tr("Coming soon."), box));
    addWidget(box);
}

} // namespace orvella
