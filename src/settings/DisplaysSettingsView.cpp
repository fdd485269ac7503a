/*
 * Builds the Displays pane as one section. It holds a caption for when there are no displays, a
 * column of DisplayRowView rows with dividers between them, and a closing caption. refresh
 * rebuilds from the app state's display rows on each displayRowsChanged, reusing row views by
 * display id. Each row's signals are wired in makeRow to change. change applies one config update
 * keyed by the id, optionally forces a rotation tick, and then asks the state to re-read its rows.
 */
#include "settings/DisplaysSettingsView.h"

#include "config/AppState.h"
#include "config/ConfigStore.h"
#include "config/DisplayOverrides.h"
#include "platform/FileDialogs.h"
#include "rotation/RotationTrigger.h"
#include "settings/DisplayRowView.h"
#include "settings/SettingsCaption.h"
#include "settings/SettingsSection.h"

#include <QPainter>
#include <QVBoxLayout>

namespace orvella {
namespace {

// A hairline in a faint shade of the text colour, for light and dark alike.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.15);
        QPainter(this).fillRect(rect(), line);
    }
};

} // namespace

DisplaysSettingsView::DisplaysSettingsView(const SettingsContext &settingsContext, QWidget *parent)
    : SettingsPane(parent)
    , context(settingsContext)
{
    auto *section = new SettingsSection(tr("Displays"), QStringLiteral("display.2"), SettingsSection::Tint::blue, this);
    emptyCaption = new SettingsCaption(tr("No displays detected."), section);
    section->addWidget(emptyCaption);
    auto *rowsHolder = new QWidget(section);
    rowsLayout = new QVBoxLayout(rowsHolder);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(10);
    section->addWidget(rowsHolder);
    section->addWidget(new SettingsCaption(tr("Every display uses the Playlist tab's defaults unless customized here."), section));
    addWidget(section);

    connect(&context.state, &AppState::displayRowsChanged, this, &DisplaysSettingsView::refresh);
    refresh();
}

QList<DisplayRowView *> DisplaysSettingsView::rows() const
{
    QList<DisplayRowView *> list;
    // Follows order, the ids as last laid out, not the hash's iteration order.
    for (const QString &id : order)
        list.append(rowsById.value(id));
    return list;
}

void DisplaysSettingsView::refresh()
{
    const QList<DisplayRowState> records = context.state.displayRows();
    emptyCaption->setVisible(records.isEmpty());

    // Rows keep their identity (and whether they are open) across refreshes.
    QHash<QString, DisplayRowView *> kept;
    QList<QString> newOrder;
    for (const DisplayRowState &record : records) {
        // take removes each reused row from rowsById, so whatever remains after the loop belongs
        // to displays no longer reported.
        DisplayRowView *view = rowsById.take(record.id);
        if (!view)
            view = makeRow(record.id);
        // setDisplay does nothing for an unchanged record, and a row's expanded state is never
        // reset here.
        view->setDisplay(record);
        kept.insert(record.id, view);
        newOrder.append(record.id);
    }
    for (DisplayRowView *gone : std::as_const(rowsById))
        gone->deleteLater();
    rowsById = kept;

    // The layout is rebuilt only when the id sequence changes or the divider count no longer fits
    // it. n rows need max(0, n−1) dividers, e.g. 3 rows need 2. Otherwise rows updated in place
    // leave the layout untouched.
    if (newOrder != order || dividers.size() != std::max<qsizetype>(0, newOrder.size() - 1)) {
        // takeAt removes the layout entries without deleting the row widgets, which stay children
        // of the holder and are added back below.
        while (rowsLayout->count() > 0)
            rowsLayout->takeAt(0);
        qDeleteAll(dividers);
        dividers.clear();
        for (qsizetype i = 0; i < newOrder.size(); ++i) {
            if (i > 0) {
                // A divider goes before every row but the first.
                auto *divider = new Divider(rowsLayout->parentWidget());
                dividers.append(divider);
                rowsLayout->addWidget(divider);
            }
            rowsLayout->addWidget(rowsById.value(newOrder.at(i)));
        }
        order = newOrder;
    }
}

DisplayRowView *DisplaysSettingsView::makeRow(const QString &id)
{
    // The new row starts from an empty record with only the id set; refresh passes the real record
    // straight after.
    DisplayRowState placeholder;
    placeholder.id = id;
    auto *view = new DisplayRowView(placeholder, rowsLayout->parentWidget());
    connect(view, &DisplayRowView::renderPatternChosen, this, [this, id](VideoRenderPattern pattern) {
        // Each handler captures the id by value, so it keeps addressing the same display's entry.
        change(id, [pattern](PlaylistConfig &c, const QString &key) { DisplayOverrides::setRenderPattern(c, key, pattern); }, true);
    });
    connect(view, &DisplayRowView::orderPatternChosen, this, [this, id](PlaybackOrderPattern pattern) {
        change(id, [pattern](PlaylistConfig &c, const QString &key) { DisplayOverrides::setOrderPattern(c, key, pattern); }, true);
    });
    connect(view, &DisplayRowView::customFolderToggled, this, [this, id](bool on) {
        change(id, [on](PlaylistConfig &c, const QString &key) { DisplayOverrides::setCustomFolder(c, key, on); }, true);
    });
    connect(view, &DisplayRowView::resetRequested, this, [this, id] {
        change(id, [](PlaylistConfig &c, const QString &key) { DisplayOverrides::resetToDefault(c, key); }, true);
    });
    connect(view, &DisplayRowView::chooseFolderRequested, this, [this, id] {
        // A cancelled dialog, which gives no value, leaves the config untouched.
        const std::optional<QString> chosen = context.fileDialogs.chooseFolder(QString());
        if (!chosen)
            return;
        const QString path = *chosen;
        change(id, [path](PlaylistConfig &c, const QString &key) { DisplayOverrides::setFolderPath(c, key, path); }, true);
    });
    connect(view, &DisplayRowView::rotateOnVideoEndChosen, this, [this, id](bool onEnd) {
        change(id, [onEnd](PlaylistConfig &c, const QString &key) { DisplayOverrides::setRotateOnVideoEnd(c, key, onEnd); }, true);
    });
    connect(view, &DisplayRowView::intervalMinutesChanged, this, [this, id](double minutes) {
        change(id, [minutes](PlaylistConfig &c, const QString &key) { DisplayOverrides::setIntervalMinutes(c, key, minutes); }, false);
    });
    connect(view, &DisplayRowView::startOffsetPercentChanged, this, [this, id](double percent) {
        change(id, [percent](PlaylistConfig &c, const QString &key) { DisplayOverrides::setStartOffsetPercent(c, key, percent); }, false);
    });
    return view;
}

void DisplaysSettingsView::change(const QString &id, const std::function<void(PlaylistConfig &, const QString &)> &mutation,
                                  bool applyAtOnce)
{
    // The mutation runs inside the store's update, with this row's id as the key.
    context.configStore.update([&](PlaylistConfig &config) { mutation(config, id); });
    if (applyAtOnce)
        context.rotationTrigger.forceTick();
    // Asks the state to re-read the display rows; the rows here change only when
    // displayRowsChanged then reaches refresh.
    context.state.refreshDisplayRows();
}

} // namespace orvella
