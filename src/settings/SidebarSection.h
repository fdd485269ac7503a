#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace orvella {

// The sections of the settings window, in sidebar order.
enum class SidebarSection { playlist, library, displays, breakReminder, profile, support, advanced, about };

namespace SidebarSections {

// Every section, in the order the sidebar lists them.
const QList<SidebarSection> &allCases();
// "playlist", "breakReminder", ...
QString rawValue(SidebarSection section);
// The raw value, ignoring case, also spelled with dashes ("break-reminder");
// empty for a name that is no section.
std::optional<SidebarSection> fromName(const QString &name);
// The row title shown to the user.
QString title(SidebarSection section);
// The symbol of the row (see SymbolIcon).
QString symbol(SidebarSection section);

} // namespace SidebarSections
} // namespace orvella

Q_DECLARE_METATYPE(orvella::SidebarSection)
