#pragma once

#include "config/LibraryVideoItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QUrl>

namespace orvella {

class AppState;

// The library items of the application state as a list model for the
// Library pane's grid: one row per video of the default folder, in listing
// order, with its still, running time and whether it is the one playing.
// Follows the state: the list when it changes, one row when its still or
// running time arrives, the playing mark when the video changes.
class LibraryGridModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        ThumbnailRole = Qt::UserRole + 1, // QImage, invalid until loaded
        DurationRole,                     // double seconds, invalid until known
        PlayingRole,                      // bool
        StillRole,                        // StillState
    };
    // What the picture area shows instead of a still.
    enum class StillState { shown, loading, unavailable };
    Q_ENUM(StillState)

    explicit LibraryGridModel(AppState &state, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const LibraryVideoItem &item(int row) const { return items.at(row); }
    int playingRow() const { return playing; }
    StillState stillState(int row) const;

    // The cell of `row` came into view: its still and running time are asked
    // for once while the pane lives (the state loads each only once anyway).
    void requestDetails(int row);
    bool wasRequested(int row) const;

private:
    void reload();
    void itemChanged(int row);
    void updatePlaying();
    int findPlaying() const;

    AppState &state;
    QList<LibraryVideoItem> items;
    QSet<QUrl> requested;
    int playing = -1;
};

} // namespace orvella
