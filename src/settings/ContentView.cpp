/*
 * Builds the settings root as a splitter, with a list of sections on the left and a detail area on
 * the right. The list and the navigator stay in step both ways. Picking a row sets the navigator's
 * selection. The navigator's selectionChanged drives showSelection, which highlights the matching
 * row under a signal blocker so the change does not loop back. showSelection builds one pane per
 * section through makePane, and replaces it only when the section differs from the pane on show.
 */
#include "settings/ContentView.h"

#include "platform/Trace.h"
#include "settings/AboutSettingsView.h"
#include "settings/AdvancedSettingsView.h"
#include "settings/ApplicationInfo.h"
#include "settings/BreakReminderSettingsView.h"
#include "settings/DisplaysSettingsView.h"
#include "settings/LibrarySettingsView.h"
#include "settings/PlaylistSettingsView.h"
#include "settings/ProfileSettingsView.h"
#include "settings/SupportSettingsView.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsNavigator.h"
#include "settings/SymbolIcon.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace orvella {
namespace {

// Item data role that holds each row's SidebarSection as an int.
constexpr int sectionRole = Qt::UserRole + 1;

// Sidebar rows with a rounded selection, inset from the edges.
class SidebarDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Rows are at least 30 pixels tall, whatever the style suggests.
        size.setHeight(std::max(size.height(), 30));
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QRectF row = QRectF(option.rect).adjusted(8, 1, -8, -1);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (selected) {
            QPainterPath shape;
            shape.addRoundedRect(row, 6, 6);
            painter->fillPath(shape, option.palette.color(QPalette::Highlight));
        }
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const QRect iconRect(int(row.left()) + 8, int(row.center().y()) - 9, 18, 18);
        icon.paint(painter, iconRect, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText));
        // For a 200-pixel row at x 0, the inset row spans 8 to 192 and the icon 16 to 33. The text
        // then runs from 42 for 146 pixels, and anything longer is elided with an ellipsis.
        const QRect textRect(iconRect.right() + 9, int(row.top()), int(row.right()) - iconRect.right() - 13,
                             int(row.height()));
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width()));
        painter->restore();
    }
};

} // namespace

ContentView::ContentView(const SettingsContext &settingsContext, SettingsNavigator &settingsNavigator, QWidget *parent)
    : QWidget(parent)
    , context(settingsContext)
    , navigator(settingsNavigator)
{
    setMinimumSize(minimumContentSize);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    splitter = new QSplitter(Qt::Horizontal, this);
    // Neither side can be dragged to zero width, and the list also keeps its 180-pixel minimum.
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);
    outer->addWidget(splitter);

    list = new QListWidget(splitter);
    list->setObjectName(QStringLiteral("sidebar"));
    list->setFrameShape(QFrame::NoFrame);
    list->setMinimumWidth(sidebarMinimumWidth);
    list->setIconSize(QSize(18, 18));
    list->setItemDelegate(new SidebarDelegate(list));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSpacing(1);
    list->setContentsMargins(0, 8, 0, 8);
    list->viewport()->setBackgroundRole(QPalette::AlternateBase);
    list->setBackgroundRole(QPalette::AlternateBase);
    // One row per section in allCases order, so a row index equals the section's index in
    // allCases; showSelection relies on this.
    for (const SidebarSection section : SidebarSections::allCases()) {
        auto *item = new QListWidgetItem(SymbolIcon::icon(SidebarSections::symbol(section)),
                                         SidebarSections::title(section), list);
        item->setData(sectionRole, static_cast<int>(section));
    }

    detail = new QWidget(splitter);
    detail->setBackgroundRole(QPalette::Window);
    detail->setAutoFillBackground(true);
    detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);

    splitter->addWidget(list);
    splitter->addWidget(detail);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // Starts with 200 pixels for the list and 580 for the detail; only the detail side takes extra
    // width when the window grows.
    splitter->setSizes({sidebarIdealWidth, idealContentSize.width() - sidebarIdealWidth});

    connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row of -1 means there is no current row, and it leaves the navigator's selection as it
        // is.
        if (row < 0)
            return;
        navigator.setSelection(static_cast<SidebarSection>(list->item(row)->data(sectionRole).toInt()));
    });
    connect(&navigator, &SettingsNavigator::selectionChanged, this, &ContentView::showSelection);
    // Builds the first pane at once, for whatever selection the navigator already holds.
    showSelection();
}

void ContentView::showSelection()
{
    // With nothing selected the playlist shows.
    const SidebarSection section = navigator.selection().value_or(SidebarSection::playlist);
    const int row = int(SidebarSections::allCases().indexOf(section));
    // With a selection, the matching row is made current under a blocker, so currentRowChanged
    // does not write the same section back to the navigator.
    if (navigator.selection()) {
        if (list->currentRow() != row) {
            const QSignalBlocker blocker(list);
            list->setCurrentRow(row);
        }
    } else {
        // Without a selection no row is highlighted, even though the playlist pane is shown.
        const QSignalBlocker blocker(list);
        list->clearSelection();
        list->setCurrentRow(-1);
    }
    // Reselecting the section already on show keeps the existing pane instead of building a new
    // one.
    if (pane && section == paneSection)
        return;
    if (pane) {
        detailLayout->removeWidget(pane);
        // deleteLater waits for the event loop, so the old pane is also hidden now to keep it from
        // drawing alongside its successor.
        pane->deleteLater();
        pane->hide();
    }
    paneSection = section;
    trace(QStringLiteral("[ContentView] showing ") + SidebarSections::rawValue(section));
    pane = makePane(section);
    pane->setObjectName(SidebarSections::rawValue(section) + QStringLiteral("Pane"));
    detailLayout->addWidget(pane);
}

QWidget *ContentView::makePane(SidebarSection section)
{
    switch (section) {
    case SidebarSection::playlist:
        return new PlaylistSettingsView(context, detail);
    case SidebarSection::library:
        return new LibrarySettingsView(context, detail);
    case SidebarSection::displays:
        return new DisplaysSettingsView(context, detail);
    case SidebarSection::breakReminder:
        return new BreakReminderSettingsView(context, detail);
    case SidebarSection::profile:
        return new ProfileSettingsView(context, detail);
    case SidebarSection::support:
        return new SupportSettingsView(context, detail);
    case SidebarSection::advanced:
        return new AdvancedSettingsView(context, detail);
    case SidebarSection::about:
        return new AboutSettingsView(context, ApplicationInfo::ofThisBuild(), detail);
    }
    // Reached only for a value outside the listed cases, and falls back to the playlist pane.
    return new PlaylistSettingsView(context, detail);
}

} // namespace orvella
