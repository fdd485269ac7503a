#pragma once

#include "settings/SettingsContext.h"
#include "settings/SettingsPane.h"

#include <QHash>
#include <QList>

#include <functional>

class QVBoxLayout;

namespace orvella {

class DisplayRowView;
class SettingsCaption;
struct PlaylistConfig;

// The connected displays, each a row that can give the display its own look
// (fill style and order) or its own playlist (folder, switching, interval,
// start). Each change is one configuration update for that display; most
// apply at once through the rotation, the two sliders at its next step.
class DisplaysSettingsView : public SettingsPane
{
    Q_OBJECT
public:
    explicit DisplaysSettingsView(const SettingsContext &context, QWidget *parent = nullptr);

    // The rows in display order, and the dividers between them.
    QList<DisplayRowView *> rows() const;
    int dividerCount() const { return int(dividers.size()); }
    SettingsCaption *noDisplaysCaption() const { return emptyCaption; }

private:
    void refresh();
    DisplayRowView *makeRow(const QString &id);
    // One update of the display's entry; then, if asked, the rotation looks
    // again at once; then the rows follow the file.
    void change(const QString &id, const std::function<void(PlaylistConfig &, const QString &)> &mutation,
                bool applyAtOnce);

    SettingsContext context;
    QVBoxLayout *rowsLayout;
    SettingsCaption *emptyCaption;
    QHash<QString, DisplayRowView *> rowsById;
    QList<QString> order;
    QList<QWidget *> dividers;
};

} // namespace orvella
