#pragma once

#include "settings/SidebarSection.h"

#include <QObject>

#include <optional>

namespace orvella {

// Which section of the settings window is selected. Code outside the window
// sets it before showing the window to open it at that section; the sidebar
// reads and writes it, so the section survives closing and reopening.
class SettingsNavigator : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<SidebarSection> selection() const { return selected; }
    void setSelection(std::optional<SidebarSection> section);

Q_SIGNALS:
    void selectionChanged();

private:
    std::optional<SidebarSection> selected = SidebarSection::playlist;
};

} // namespace orvella
