/*
 * Holds the settings window's editable state as a copy of the stored playlist configuration,
 * together with lists derived from the store: the videos in the folder, one row per display, and
 * the library items, whose thumbnails and durations load in the background. Setters change only
 * the in-memory fields and emit a group signal when a value differs. save() writes the fields back
 * through the store and then rebuilds the lists from what the store holds. refreshVideoList,
 * refreshDisplayRows and refreshLibrary each load the config, rebuild their list and emit only on
 * a difference; a timer can repeat them while the settings window is open.
 */
#include "config/AppState.h"

#include "config/ConfigStore.h"
#include "config/VideoCopier.h"
#include "platform/Clock.h"
#include "platform/Displays.h"
#include "platform/FileDialogs.h"
#include "platform/Workspace.h"
#include "playback/ThumbnailCache.h"
#include "playback/WallpaperAppearanceTrigger.h"
#include "rotation/RotationTrigger.h"
#include "sync/LockScreenSync.h"
#include "sync/PosterSync.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace orvella {

namespace {

QStringList fileNames(const QStringList &paths)
{
    QStringList names;
    names.reserve(paths.size());
    for (const QString &path : paths)
        names.append(QFileInfo(path).fileName());
    return names;
}

} // namespace

AppState::AppState(Services collaborators, QObject *parent)
    : QObject(parent)
    , services(collaborators)
    , copier(new VideoCopier(this))
{
    // The store counts the interval in seconds and these fields count it in minutes, so a stored
    // 300 seconds shows here as 5.0.
    const PlaylistConfig config = services.configStore.load();
    fields.folderPath = config.folderPath;
    fields.intervalMinutes = config.intervalSeconds / 60.0;
    fields.lockScreenEnabled = config.lockScreenEnabled;
    fields.posterSyncEnabled = config.posterSyncEnabled;
    fields.startOffsetPercent = config.startOffsetPercent;
    fields.rotateOnVideoEnd = config.rotateOnVideoEnd;
    fields.renderPattern = config.renderPattern;
    fields.orderPattern = config.orderPattern;
    fields.breakReminder = config.breakReminder;
    fields.appearanceMode = config.appearanceMode;
    fields.wallpaperAppearanceMode = config.wallpaperAppearanceMode;

    // These refreshes may emit their change signals here, before anything outside this object can
    // have connected to them.
    refreshVideoList();
    refreshDisplayRows();
    refreshLockScreenStatus();
    fields.posterSyncStatus = PosterSync::statusText(fields.posterSyncEnabled);
    refreshLibrary();

    connect(copier, &VideoCopier::progress, this, &AppState::copyProgress);
    // Saving first relists the folder so the copied files appear. copyingChanged(false) is sent
    // only when the copier is idle afterwards, so a copy started in the meantime keeps the state
    // on.
    connect(copier, &VideoCopier::finished, this, [this] {
        save();
        if (!copier->isBusy())
            Q_EMIT copyingChanged(false);
    });
}

AppState::~AppState() = default;

// Compares before storing, so an unchanged value emits nothing. `notify` chooses which group
// signal fires, for example playlistChanged for the playlist fields.
template <typename T>
void AppState::assign(T &field, const T &value, void (AppState::*notify)())
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*notify)();
}

// Every setter below changes only the in-memory fields; nothing reaches the store until save() or
// another direct store update.
void AppState::setFolderPath(const QString &value) { assign(fields.folderPath, value, &AppState::playlistChanged); }
void AppState::setIntervalMinutes(double value) { assign(fields.intervalMinutes, value, &AppState::playlistChanged); }
void AppState::setLockScreenEnabled(bool value) { assign(fields.lockScreenEnabled, value, &AppState::wallpaperSyncChanged); }
void AppState::setLockScreenStatus(const QString &value) { assign(fields.lockScreenStatus, value, &AppState::wallpaperSyncChanged); }
void AppState::setPosterSyncEnabled(bool value) { assign(fields.posterSyncEnabled, value, &AppState::wallpaperSyncChanged); }
void AppState::setPosterSyncStatus(const QString &value) { assign(fields.posterSyncStatus, value, &AppState::wallpaperSyncChanged); }
void AppState::setStartOffsetPercent(double value) { assign(fields.startOffsetPercent, value, &AppState::playlistChanged); }
void AppState::setRotateOnVideoEnd(bool value) { assign(fields.rotateOnVideoEnd, value, &AppState::playlistChanged); }
void AppState::setRenderPattern(VideoRenderPattern value) { assign(fields.renderPattern, value, &AppState::playlistChanged); }
void AppState::setOrderPattern(PlaybackOrderPattern value) { assign(fields.orderPattern, value, &AppState::playlistChanged); }
void AppState::setCurrentVideoIndex(int value) { assign(fields.currentVideoIndex, value, &AppState::playlistChanged); }
void AppState::setMiniBreakEnabled(bool value) { assign(fields.breakReminder.miniBreakEnabled, value, &AppState::breakReminderChanged); }
void AppState::setMiniBreakDurationSeconds(double value) { assign(fields.breakReminder.miniBreakDurationSeconds, value, &AppState::breakReminderChanged); }
void AppState::setMiniBreakIntervalMinutes(double value) { assign(fields.breakReminder.miniBreakIntervalMinutes, value, &AppState::breakReminderChanged); }
void AppState::setLongBreakEnabled(bool value) { assign(fields.breakReminder.longBreakEnabled, value, &AppState::breakReminderChanged); }
void AppState::setLongBreakDurationSeconds(double value) { assign(fields.breakReminder.longBreakDurationSeconds, value, &AppState::breakReminderChanged); }
void AppState::setLongBreakIntervalMinutes(double value) { assign(fields.breakReminder.longBreakIntervalMinutes, value, &AppState::breakReminderChanged); }
void AppState::setShowOnAllDisplays(bool value) { assign(fields.breakReminder.showOnAllDisplays, value, &AppState::breakReminderChanged); }
void AppState::setAccentColorHex(const QString &value) { assign(fields.breakReminder.accentColorHex, value, &AppState::breakReminderChanged); }
void AppState::setOverlayMaterial(OverlayMaterial value) { assign(fields.breakReminder.overlayMaterial, value, &AppState::breakReminderChanged); }
void AppState::setAppearanceMode(AppAppearance value) { assign(fields.appearanceMode, value, &AppState::appearanceChanged); }
void AppState::setWallpaperAppearanceMode(AppAppearance value) { assign(fields.wallpaperAppearanceMode, value, &AppState::appearanceChanged); }

void AppState::save()
{
    // apply() overwrites only the mirrored fields of the config it is given. perScreen,
    // currentIndex and lastAdvanced keep whatever that config already held.
    services.configStore.update([this](PlaylistConfig &config) { apply(config); });
    refreshVideoList();
    refreshDisplayRows();
    refreshLibrary();
}

void AppState::apply(PlaylistConfig &config) const
{
    config.folderPath = fields.folderPath;
    // Minutes go back to seconds here, so 2.5 becomes 150.
    config.intervalSeconds = fields.intervalMinutes * 60.0;
    config.lockScreenEnabled = fields.lockScreenEnabled;
    config.posterSyncEnabled = fields.posterSyncEnabled;
    config.startOffsetPercent = fields.startOffsetPercent;
    config.rotateOnVideoEnd = fields.rotateOnVideoEnd;
    config.renderPattern = fields.renderPattern;
    config.orderPattern = fields.orderPattern;
    config.breakReminder = breakReminderConfig();
    config.appearanceMode = fields.appearanceMode;
    config.wallpaperAppearanceMode = fields.wallpaperAppearanceMode;
}

void AppState::refreshVideoList()
{
    const PlaylistConfig config = services.configStore.load();
    const QStringList videos = ConfigStore::listVideos(config.folderPath);
    const QStringList names = fileNames(videos);
    // With no videos the index is kept as it was, because there is no count to wrap it into.
    int index = fields.currentVideoIndex;
    if (!videos.isEmpty()) {
        // A stored index may be negative or past the end of a folder that shrank.
        const qint64 count = videos.size();
        // The index is wrapped in 64 bits and taken from the store, not from the field. With 4
        // videos a stored -1 gives ((-1 % 4) + 4) % 4 = 3, and a stored 9 gives 1.
        index = static_cast<int>(((config.currentIndex % count) + count) % count);
    }
    // Computed before the fields are overwritten, so playlistChanged fires only when the count,
    // the names or the index really differ.
    const bool changed = fields.videoCount != videos.size() || fields.videoFileNames != names
        || fields.currentVideoIndex != index;
    fields.videoCount = static_cast<int>(videos.size());
    fields.videoFileNames = names;
    fields.currentVideoIndex = index;
    if (changed)
        Q_EMIT playlistChanged();
}

void AppState::refreshDisplayRows()
{
    const PlaylistConfig config = services.configStore.load();
    QList<DisplayRowState> rows;
    for (const Display &display : services.displays.displays()) {
        // The effective values come from the config for this display's key. hasOverride only
        // records whether perScreen has an entry for that key.
        const ScreenConfig effective = config.effectiveScreenConfig(display.key);
        const auto entry = config.perScreen.constFind(display.key);
        DisplayRowState row;
        row.id = display.key;
        row.name = display.name;
        row.hasOverride = entry != config.perScreen.constEnd();
        // Needs an entry, so isCustomFolder is never true without an override.
        row.isCustomFolder = row.hasOverride && entry->customizesFolder;
        row.folderPath = effective.folderPath;
        row.intervalMinutes = effective.intervalSeconds / 60.0;
        row.rotateOnVideoEnd = effective.rotateOnVideoEnd;
        row.startOffsetPercent = effective.startOffsetPercent;
        row.renderPattern = effective.renderPattern;
        row.orderPattern = effective.orderPattern;
        row.videoCount = static_cast<int>(ConfigStore::listVideos(effective.folderPath).size());
        rows.append(row);
    }
    // Compares the whole list, so a timed refresh that finds identical rows emits nothing.
    if (rows == fields.displayRows)
        return;
    fields.displayRows = rows;
    Q_EMIT displayRowsChanged();
}

void AppState::refreshLibrary()
{
    const PlaylistConfig config = services.configStore.load();
    const QStringList videos = ConfigStore::listVideos(config.folderPath);
    // Items are keyed by file URL, so a thumbnail or duration that has already loaded survives the
    // rebuild. New files start with only their URL and file name.
    QHash<QUrl, LibraryVideoItem> existing;
    for (const LibraryVideoItem &item : std::as_const(fields.libraryItems))
        existing.insert(item.url, item);

    QList<LibraryVideoItem> items;
    items.reserve(videos.size());
    for (const QString &path : videos) {
        const QUrl url = QUrl::fromLocalFile(path);
        const auto known = existing.constFind(url);
        if (known != existing.constEnd()) {
            items.append(*known);
        } else {
            LibraryVideoItem item;
            item.url = url;
            item.filename = QFileInfo(path).fileName();
            items.append(item);
        }
    }
    if (items == fields.libraryItems)
        return;
    fields.libraryItems = items;
    // rowOf depends on libraryRows, which maps each URL to its row. It is rebuilt whenever the
    // list changes because rows shift when files come or go.
    libraryRows.clear();
    for (qsizetype row = 0; row < items.size(); ++row)
        libraryRows.insert(items.at(row).url, static_cast<int>(row));
    Q_EMIT libraryItemsChanged();
}

void AppState::refreshLockScreenStatus()
{
    // Goes through the setter, so wallpaperSyncChanged fires only when the text differs.
    setLockScreenStatus(services.lockScreenSync.statusText(fields.lockScreenEnabled, fields.posterSyncEnabled));
}

void AppState::appearanceModeChanged()
{
    // Announces the mode to whatever applies the application's look, then stores it; save() also
    // refreshes the lists.
    Q_EMIT applicationAppearanceRequested(fields.appearanceMode);
    save();
}

void AppState::wallpaperAppearanceModeChanged()
{
    services.wallpaperAppearanceTrigger.apply(fields.wallpaperAppearanceMode);
    save();
}

void AppState::posterSyncChanged()
{
    save();
    // Switching on makes no poster at once: the next video change does.
    setPosterSyncStatus(PosterSync::statusText(fields.posterSyncEnabled));
    // Where the lock screen shows the desktop picture, its status follows this toggle.
    refreshLockScreenStatus();
}

void AppState::lockScreenSyncChanged()
{
    save();
    refreshLockScreenStatus();
}

void AppState::selectVideo(int index)
{
    // The bounds come from the names list, which refreshVideoList keeps the same length as
    // videoCount.
    if (index < 0 || index >= fields.videoFileNames.size())
        return;
    // The field is set at once, so the view shows the choice before the next refresh reads the
    // index back from the store.
    setCurrentVideoIndex(index);
    const QDateTime now = services.clock.now();
    // Written straight to the store rather than through save(), so other edits that have not been
    // saved stay unsaved. Only the index and lastAdvanced change.
    services.configStore.update([index, now](PlaylistConfig &config) {
        config.currentIndex = index;
        config.lastAdvanced = now;
    });
    // The rotation applies it to the default group at once and restarts its interval.
    services.rotationTrigger.forceTick();
}

void AppState::nextVideo()
{
    const int count = static_cast<int>(fields.videoFileNames.size());
    if (count == 0)
        return;
    // Wraps after the last video: with 3 videos, index 2 goes to 0.
    selectVideo((fields.currentVideoIndex + 1) % count);
}

void AppState::chooseFolder()
{
    const std::optional<QString> folder = services.fileDialogs.chooseFolder(fields.folderPath);
    // A cancelled dialog (no value) or an empty path leaves the folder as it is.
    if (!folder || folder->isEmpty())
        return;
    setFolderPath(*folder);
    // Saved at once; save() then relists the new folder's videos, display rows and library.
    save();
}

void AppState::createFolderIfMissing()
{
    // mkpath creates any missing parent folders too and also succeeds when the folder already
    // exists.
    QDir().mkpath(fields.folderPath);
    refreshVideoList();
}

void AppState::addVideos()
{
    const QStringList files = services.fileDialogs.chooseFiles(videoExtensions());
    if (files.isEmpty())
        return;
    // The target folder is created before the copy is queued, so it exists by the time the copier
    // writes into it.
    QDir().mkpath(fields.folderPath);
    const bool wasCopying = copier->isBusy();
    copier->copy(files, fields.folderPath);
    // Sent only when the copier was idle before this call. This pairs with the single false sent
    // when it is idle again after finishing.
    if (!wasCopying)
        Q_EMIT copyingChanged(true);
}

bool AppState::isCopying() const
{
    return copier->isBusy();
}

void AppState::waitForCopies()
{
    copier->waitForCopies();
}

void AppState::playLibraryItem(const LibraryVideoItem &item)
{
    // Found by file name in the current list, so an item whose file has gone or been renamed
    // selects nothing.
    const qsizetype index = fields.videoFileNames.indexOf(item.filename);
    if (index >= 0)
        selectVideo(static_cast<int>(index));
}

void AppState::moveToTrash(const LibraryVideoItem &item)
{
    services.workspace.moveToTrash(item.url.toLocalFile());
    // save() relists the folder afterwards, so the lists reflect the file's removal.
    save();
}

void AppState::revealInFileManager(const LibraryVideoItem &item)
{
    services.workspace.revealInFileManager(item.url.toLocalFile());
}

int AppState::rowOf(const QUrl &url) const
{
    // -1 when the URL is not in the current library.
    return libraryRows.value(url, -1);
}

void AppState::loadItemDetails(const LibraryVideoItem &item)
{
    const QUrl url = item.url;
    // An item whose copy already has a thumbnail gets no loading at all, and that includes its
    // duration.
    if (item.thumbnail)
        return;
    // The pane's copy may be older than ours.
    const int row = rowOf(url);
    if (row >= 0 && fields.libraryItems.at(row).thumbnail)
        return;

    const QString video = url.toLocalFile();
    ThumbnailCache &cache = services.thumbnailCache;
    // The callbacks hold a QPointer, so results that arrive after this object is gone are dropped.
    QPointer<AppState> self(this);
    // loadingThumbnails allows one generation in flight per URL; repeated requests while it runs
    // start nothing new.
    if (!loadingThumbnails.contains(url)) {
        const QString stillPath = cache.cacheFilePath(video);
        QImage cached;
        // The look for a file first spares a miss the image reader's set-up.
        if (QFileInfo::exists(stillPath) && cached.load(stillPath)) {
            storeThumbnail(url, cached);
        } else {
            // Marked before queuing, so a second call made before the work starts does not queue
            // the same file again.
            loadingThumbnails.insert(url);
            cache.enqueue([&cache, video, stillPath, self, url] {
                cache.generateThumbnail(video, stillPath, ThumbnailCache::libraryWidth,
                                        [self, url](std::optional<QImage> image) {
                                            if (!self)
                                                return;
                                            // The mark is removed whether or not an image came, so
                                            // a file that failed can be tried again on a later
                                            // request.
                                            self->loadingThumbnails.remove(url);
                                            if (image) {
                                                self->storeThumbnail(url, *image);
                                            } else if (const int at = self->rowOf(url); at >= 0) {
                                                // The grid stops waiting for it.
                                                Q_EMIT self->libraryItemChanged(at);
                                            }
                                        });
            });
        }
    }
    // Durations are tracked separately from thumbnails, so a still found on disk does not skip the
    // duration load.
    if (!loadingDurations.contains(url)) {
        loadingDurations.insert(url);
        cache.loadDuration(video, [self, url](std::optional<double> seconds) {
            if (!self)
                return;
            self->loadingDurations.remove(url);
            // An empty result is passed on too; storeDuration ignores it when the item already has
            // no duration.
            self->storeDuration(url, seconds);
        });
    }
}

void AppState::storeThumbnail(const QUrl &url, const QImage &image)
{
    // The row is looked up by URL when the result is stored, because rows may have shifted while
    // the image was made. A URL that is no longer listed is dropped.
    const int row = rowOf(url);
    if (row < 0)
        return;
    fields.libraryItems[row].thumbnail = image;
    Q_EMIT libraryItemChanged(row);
}

void AppState::storeDuration(const QUrl &url, std::optional<double> seconds)
{
    const int row = rowOf(url);
    // Equal values, including both empty, emit nothing.
    if (row < 0 || fields.libraryItems.at(row).duration == seconds)
        return;
    fields.libraryItems[row].duration = seconds;
    Q_EMIT libraryItemChanged(row);
}

void AppState::startRefreshTimer()
{
    if (refreshTimer)
        return;
    // Refreshes once right away, so the window opens on current lists instead of waiting a whole
    // interval. A second call while the timer runs does nothing.
    refreshForSettingsWindow();
    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(refreshIntervalMs);
    connect(refreshTimer, &QTimer::timeout, this, &AppState::refreshForSettingsWindow);
    refreshTimer->start();
}

void AppState::stopRefreshTimer()
{
    // Deleting the timer stops it, and the null lets a later startRefreshTimer create a new one.
    delete refreshTimer;
    refreshTimer = nullptr;
}

void AppState::refreshForSettingsWindow()
{
    refreshVideoList();
    refreshDisplayRows();
    refreshLibrary();
}

} // namespace orvella
