/*
 * Keeps a copy of the state's library items and answers the grid's roles from that copy, keeping
 * it current through the state's signals: a model reset for a new list, one row for a changed
 * item, and PlayingRole updates when the playing video moves. It also records the URLs it has
 * asked the state to load, which lets stillState() tell a pending load from one that ended without
 * a picture.
 */
#include "settings/LibraryGridModel.h"

#include "config/AppState.h"

namespace orvella {

LibraryGridModel::LibraryGridModel(AppState &appState, QObject *parent)
    : QAbstractListModel(parent)
    , state(appState)
    , items(appState.libraryItems())
{
    playing = findPlaying();
    connect(&state, &AppState::libraryItemsChanged, this, &LibraryGridModel::reload);
    connect(&state, &AppState::libraryItemChanged, this, &LibraryGridModel::itemChanged);
    connect(&state, &AppState::playlistChanged, this, &LibraryGridModel::updatePlaying);
}

int LibraryGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(items.size());
}

QVariant LibraryGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= items.size())
        return {};
    const LibraryVideoItem &entry = items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return entry.filename;
    case ThumbnailRole:
        return entry.thumbnail ? QVariant(*entry.thumbnail) : QVariant();
    case DurationRole:
        return entry.duration ? QVariant(*entry.duration) : QVariant();
    case PlayingRole:
        // At most one row matches, since playing is a single row or -1.
        return index.row() == playing;
    case StillRole:
        return QVariant::fromValue(stillState(index.row()));
    default:
        return {};
    }
}

LibraryGridModel::StillState LibraryGridModel::stillState(int row) const
{
    const LibraryVideoItem &entry = items.at(row);
    if (entry.thumbnail)
        return StillState::shown;
    // Asked for, and no load of it runs any more: the video gave no picture.
    if (requested.contains(entry.url) && !state.isLoadingThumbnail(entry.url))
        return StillState::unavailable;
    return StillState::loading;
}

void LibraryGridModel::requestDetails(int row)
{
    // Out-of-range rows are ignored rather than asserted.
    if (row < 0 || row >= items.size())
        return;
    const LibraryVideoItem &entry = items.at(row);
    // Keyed by URL, not row, so the set stays correct across reload() and a video is asked for at
    // most once per model.
    if (entry.thumbnail || requested.contains(entry.url))
        return;
    // Marked before loading, since a cached still can come back through itemChanged() inside the
    // call, and stillState() reads this set.
    requested.insert(entry.url);
    // A still from the cache arrives before this returns, through itemChanged().
    state.loadItemDetails(entry);
}

bool LibraryGridModel::wasRequested(int row) const
{
    return row >= 0 && row < items.size() && requested.contains(items.at(row).url);
}

void LibraryGridModel::reload()
{
    beginResetModel();
    items = state.libraryItems();
    playing = findPlaying();
    endResetModel();
}

void LibraryGridModel::itemChanged(int row)
{
    const QList<LibraryVideoItem> current = state.libraryItems();
    // A row whose URL differs between the copy and the state belongs to a different list; it is
    // not copied.
    if (row < 0 || row >= items.size() || row >= current.size() || current.at(row).url != items.at(row).url)
        return;
    items[row] = current.at(row);
    const QModelIndex at = index(row);
    // No roles are given, so every role of the row counts as changed.
    Q_EMIT dataChanged(at, at);
}

int LibraryGridModel::findPlaying() const
{
    // Matches by file name, so with duplicate names the first row wins; an index outside the list
    // means nothing plays.
    const QStringList names = state.videoFileNames();
    const int current = state.currentVideoIndex();
    if (current < 0 || current >= names.size())
        return -1;
    // A file the video list does not have (yet) is never the one playing.
    const QString &name = names.at(current);
    for (int row = 0; row < items.size(); ++row) {
        if (items.at(row).filename == name)
            return row;
    }
    return -1;
}

void LibraryGridModel::updatePlaying()
{
    const int now = findPlaying();
    if (now == playing)
        return;
    const int before = playing;
    playing = now;
    // Repaints the row that lost the mark and the row that gained it, skipping -1.
    for (const int row : {before, now}) {
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {PlayingRole});
    }
}

} // namespace orvella
