#pragma once

#include "settings/SettingsContext.h"
#include "settings/SidebarSection.h"

#include <QWidget>

class QListWidget;
class QSplitter;
class QVBoxLayout;

namespace orvella {

class SettingsNavigator;

// The settings window's root: the sidebar of sections on the left and the
// pane of the selected section on the right. The selection lives in the
// navigator, so the window reopens where it was left. A pane is built when
// its section is selected and dropped when another one is.
class ContentView : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize minimumContentSize{720, 560};
    static constexpr QSize idealContentSize{780, 640};
    static constexpr int sidebarMinimumWidth = 180;
    static constexpr int sidebarIdealWidth = 200;

    ContentView(const SettingsContext &context, SettingsNavigator &navigator, QWidget *parent = nullptr);

    QListWidget *sidebar() const { return list; }
    // The pane on show, and the section it belongs to.
    QWidget *currentPane() const { return pane; }
    SidebarSection currentSection() const { return paneSection; }

    QSize sizeHint() const override { return idealContentSize; }
    QSize minimumSizeHint() const override { return minimumContentSize; }

private:
    void showSelection();
    QWidget *makePane(SidebarSection section);

    SettingsContext context;
    SettingsNavigator &navigator;
    QSplitter *splitter;
    QListWidget *list;
    QWidget *detail;
    QVBoxLayout *detailLayout;
    QWidget *pane = nullptr;
    SidebarSection paneSection = SidebarSection::playlist;
};

} // namespace orvella
