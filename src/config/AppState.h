#pragma once

#include "config/BreakReminderConfig.h"
#include "config/CopyProgress.h"
#include "config/DisplayRowState.h"
#include "config/Enumerations.h"
#include "config/LibraryVideoItem.h"
#include "config/PlaylistConfig.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QTimer;

namespace orvella {

class Clock;
class ConfigStore;
class Displays;
class FileDialogs;
class LockScreenSync;
class RotationTrigger;
class ThumbnailCache;
class VideoCopier;
class WallpaperAppearanceTrigger;
class Workspace;

// The one observable state that the settings window and the tray menu read
// and edit. It mirrors the configuration in the form the controls want
// (minutes instead of seconds, the break settings one by one) and holds what
// is derived from the disk and the displays: the videos of the default
// folder, the display rows, the library items with their stills and running
// times, and the two sync status texts. Main thread only.
//
// Notifications come per group of fields, so that a pane connects the one or
// two groups it shows and re-reads them: playlistChanged, wallpaperSyncChanged,
// displayRowsChanged, breakReminderChanged, libraryItemsChanged (the list
// itself) with libraryItemChanged(row) (one item's still or running time), and
// appearanceChanged. Each is emitted only when a value really changed.
//
// A control that changes a mirrored field calls save() (or the handler named
// for it) afterwards; nothing is written on its own.
class AppState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString folderPath READ folderPath WRITE setFolderPath NOTIFY playlistChanged)
    Q_PROPERTY(double intervalMinutes READ intervalMinutes WRITE setIntervalMinutes NOTIFY playlistChanged)
    Q_PROPERTY(int videoCount READ videoCount NOTIFY playlistChanged)
    Q_PROPERTY(bool lockScreenEnabled READ lockScreenEnabled WRITE setLockScreenEnabled NOTIFY wallpaperSyncChanged)
    Q_PROPERTY(QString lockScreenStatus READ lockScreenStatus WRITE setLockScreenStatus NOTIFY wallpaperSyncChanged)
    Q_PROPERTY(bool posterSyncEnabled READ posterSyncEnabled WRITE setPosterSyncEnabled NOTIFY wallpaperSyncChanged)
    Q_PROPERTY(QString posterSyncStatus READ posterSyncStatus WRITE setPosterSyncStatus NOTIFY wallpaperSyncChanged)
    Q_PROPERTY(double startOffsetPercent READ startOffsetPercent WRITE setStartOffsetPercent NOTIFY playlistChanged)
    Q_PROPERTY(bool rotateOnVideoEnd READ rotateOnVideoEnd WRITE setRotateOnVideoEnd NOTIFY playlistChanged)
    Q_PROPERTY(orvella::VideoRenderPattern renderPattern READ renderPattern WRITE setRenderPattern NOTIFY playlistChanged)
    Q_PROPERTY(orvella::PlaybackOrderPattern orderPattern READ orderPattern WRITE setOrderPattern NOTIFY playlistChanged)
    Q_PROPERTY(QStringList videoFileNames READ videoFileNames NOTIFY playlistChanged)
    Q_PROPERTY(int currentVideoIndex READ currentVideoIndex WRITE setCurrentVideoIndex NOTIFY playlistChanged)
    Q_PROPERTY(QList<orvella::DisplayRowState> displayRows READ displayRows NOTIFY displayRowsChanged)
    Q_PROPERTY(bool miniBreakEnabled READ miniBreakEnabled WRITE setMiniBreakEnabled NOTIFY breakReminderChanged)
    Q_PROPERTY(double miniBreakDurationSeconds READ miniBreakDurationSeconds WRITE setMiniBreakDurationSeconds NOTIFY breakReminderChanged)
    Q_PROPERTY(double miniBreakIntervalMinutes READ miniBreakIntervalMinutes WRITE setMiniBreakIntervalMinutes NOTIFY breakReminderChanged)
    Q_PROPERTY(bool longBreakEnabled READ longBreakEnabled WRITE setLongBreakEnabled NOTIFY breakReminderChanged)
    Q_PROPERTY(double longBreakDurationSeconds READ longBreakDurationSeconds WRITE setLongBreakDurationSeconds NOTIFY breakReminderChanged)
    Q_PROPERTY(double longBreakIntervalMinutes READ longBreakIntervalMinutes WRITE setLongBreakIntervalMinutes NOTIFY breakReminderChanged)
    Q_PROPERTY(bool showOnAllDisplays READ showOnAllDisplays WRITE setShowOnAllDisplays NOTIFY breakReminderChanged)
    Q_PROPERTY(QString accentColorHex READ accentColorHex WRITE setAccentColorHex NOTIFY breakReminderChanged)
    Q_PROPERTY(orvella::OverlayMaterial overlayMaterial READ overlayMaterial WRITE setOverlayMaterial NOTIFY breakReminderChanged)
    Q_PROPERTY(QList<orvella::LibraryVideoItem> libraryItems READ libraryItems NOTIFY libraryItemsChanged)
    Q_PROPERTY(orvella::AppAppearance appearanceMode READ appearanceMode WRITE setAppearanceMode NOTIFY appearanceChanged)
    Q_PROPERTY(orvella::AppAppearance wallpaperAppearanceMode READ wallpaperAppearanceMode WRITE setWallpaperAppearanceMode NOTIFY appearanceChanged)

public:
    struct Services
    {
        ConfigStore &configStore;
        Displays &displays;
        FileDialogs &fileDialogs;
        Workspace &workspace;
        ThumbnailCache &thumbnailCache;
        LockScreenSync &lockScreenSync;
        RotationTrigger &rotationTrigger;
        WallpaperAppearanceTrigger &wallpaperAppearanceTrigger;
        Clock &clock;
    };

    // Loads the configuration and fills every field.
    explicit AppState(Services services, QObject *parent = nullptr);
    // Stops a running copy of videos.
    ~AppState() override;

    // The published fields, in their order.
    QString folderPath() const { return fields.folderPath; }
    double intervalMinutes() const { return fields.intervalMinutes; }
    int videoCount() const { return fields.videoCount; }
    bool lockScreenEnabled() const { return fields.lockScreenEnabled; }
    QString lockScreenStatus() const { return fields.lockScreenStatus; }
    bool posterSyncEnabled() const { return fields.posterSyncEnabled; }
    QString posterSyncStatus() const { return fields.posterSyncStatus; }
    double startOffsetPercent() const { return fields.startOffsetPercent; }
    bool rotateOnVideoEnd() const { return fields.rotateOnVideoEnd; }
    VideoRenderPattern renderPattern() const { return fields.renderPattern; }
    PlaybackOrderPattern orderPattern() const { return fields.orderPattern; }
    QStringList videoFileNames() const { return fields.videoFileNames; }
    int currentVideoIndex() const { return fields.currentVideoIndex; }
    QList<DisplayRowState> displayRows() const { return fields.displayRows; }
    bool miniBreakEnabled() const { return fields.breakReminder.miniBreakEnabled; }
    double miniBreakDurationSeconds() const { return fields.breakReminder.miniBreakDurationSeconds; }
    double miniBreakIntervalMinutes() const { return fields.breakReminder.miniBreakIntervalMinutes; }
    bool longBreakEnabled() const { return fields.breakReminder.longBreakEnabled; }
    double longBreakDurationSeconds() const { return fields.breakReminder.longBreakDurationSeconds; }
    double longBreakIntervalMinutes() const { return fields.breakReminder.longBreakIntervalMinutes; }
    bool showOnAllDisplays() const { return fields.breakReminder.showOnAllDisplays; }
    QString accentColorHex() const { return fields.breakReminder.accentColorHex; }
    OverlayMaterial overlayMaterial() const { return fields.breakReminder.overlayMaterial; }
    QList<LibraryVideoItem> libraryItems() const { return fields.libraryItems; }
    AppAppearance appearanceMode() const { return fields.appearanceMode; }
    AppAppearance wallpaperAppearanceMode() const { return fields.wallpaperAppearanceMode; }

    void setFolderPath(const QString &value);
    void setIntervalMinutes(double value);
    void setLockScreenEnabled(bool value);
    void setLockScreenStatus(const QString &value);
    void setPosterSyncEnabled(bool value);
    void setPosterSyncStatus(const QString &value);
    void setStartOffsetPercent(double value);
    void setRotateOnVideoEnd(bool value);
    void setRenderPattern(VideoRenderPattern value);
    void setOrderPattern(PlaybackOrderPattern value);
    // Only what a picker shows; selectVideo() is what changes the video.
    void setCurrentVideoIndex(int value);
    void setMiniBreakEnabled(bool value);
    void setMiniBreakDurationSeconds(double value);
    void setMiniBreakIntervalMinutes(double value);
    void setLongBreakEnabled(bool value);
    void setLongBreakDurationSeconds(double value);
    void setLongBreakIntervalMinutes(double value);
    void setShowOnAllDisplays(bool value);
    void setAccentColorHex(const QString &value);
    void setOverlayMaterial(OverlayMaterial value);
    void setAppearanceMode(AppAppearance value);
    void setWallpaperAppearanceMode(AppAppearance value);

    // The break fields as one value.
    BreakReminderConfig breakReminderConfig() const { return fields.breakReminder; }

    // Persistence: save() writes apply() through the store in one update,
    // then refreshes the video list, the display rows and the library.
    // apply() never touches perScreen, currentIndex or lastAdvanced.
    void save();
    void apply(PlaylistConfig &config) const;

    // Each reads the configuration afresh.
    void refreshVideoList();
    void refreshDisplayRows();
    void refreshLibrary();
    void refreshLockScreenStatus();

    // Change handlers of the settings.
    // The application's own windows take appearanceMode, then save().
    void appearanceModeChanged();
    // The wallpaper windows take wallpaperAppearanceMode, then save().
    void wallpaperAppearanceModeChanged();
    // save(), then the desktop picture status follows the switch.
    void posterSyncChanged();
    // save(), then the lock screen status follows the switch.
    void lockScreenSyncChanged();

    // Playlist, library and folder operations.
    // An index into videoFileNames: stored with the time and applied at once;
    // out of range does nothing.
    void selectVideo(int index);
    // The next video in listing order, wrapping; nothing without videos.
    void nextVideo();
    // The folder panel, opened in folderPath; a chosen folder becomes it and is saved.
    void chooseFolder();
    // Creates folderPath with its parents (errors ignored), then refreshes the list.
    void createFolderIfMissing();
    // The file panel for videos; the chosen files are copied into folderPath
    // (created first) off the main thread, each under its first free name,
    // then the state saves. copyProgress and copyingChanged tell how it goes.
    void addVideos();
    bool isCopying() const;
    // Selects the first video of the list with the item's file name, if any.
    void playLibraryItem(const LibraryVideoItem &item);
    // The item's file to the trash (a failure is ignored), then save().
    void moveToTrash(const LibraryVideoItem &item);
    // Shows the item's file in the file manager.
    void revealInFileManager(const LibraryVideoItem &item);
    // Loads the item's still (from the cache, else made) and its running
    // time, once: nothing when it has a still or a load of it is running.
    void loadItemDetails(const LibraryVideoItem &item);
    // Whether the still of the video is being made now. One that was asked
    // for and is neither here nor being made could not be made.
    bool isLoadingThumbnail(const QUrl &url) const { return loadingThumbnails.contains(url); }

    // While the settings window is open the derived values are refreshed
    // every three seconds. Starting refreshes once and starts the timer,
    // unless it runs already; stopping stops and forgets it.
    void startRefreshTimer();
    void stopRefreshTimer();
    bool hasRefreshTimer() const { return refreshTimer != nullptr; }
    // What each tick does: the video list, the display rows and the library.
    void refreshForSettingsWindow();
    static constexpr int refreshIntervalMs = 3000;

    // Blocks until running copies have finished and been saved (tests, quit).
    void waitForCopies();

Q_SIGNALS:
    // folderPath, intervalMinutes, videoCount, startOffsetPercent,
    // rotateOnVideoEnd, renderPattern, orderPattern, videoFileNames, currentVideoIndex.
    void playlistChanged();
    // lockScreenEnabled, lockScreenStatus, posterSyncEnabled, posterSyncStatus.
    void wallpaperSyncChanged();
    void displayRowsChanged();
    // The nine break fields.
    void breakReminderChanged();
    // Items came, went or moved.
    void libraryItemsChanged();
    // The item at `row` got its still or its running time, or its still
    // could not be made.
    void libraryItemChanged(int row);
    // appearanceMode, wallpaperAppearanceMode.
    void appearanceChanged();

    // The whole application should take `mode` (system: the desktop's own).
    void applicationAppearanceRequested(orvella::AppAppearance mode);

    void copyingChanged(bool copying);
    void copyProgress(const orvella::CopyProgress &progress);

private:
    struct Fields
    {
        QString folderPath;
        double intervalMinutes = 0;
        int videoCount = 0;
        bool lockScreenEnabled = false;
        QString lockScreenStatus;
        bool posterSyncEnabled = false;
        QString posterSyncStatus;
        double startOffsetPercent = 0;
        bool rotateOnVideoEnd = false;
        VideoRenderPattern renderPattern = VideoRenderPattern::fill;
        PlaybackOrderPattern orderPattern = PlaybackOrderPattern::fromStart;
        QStringList videoFileNames;
        int currentVideoIndex = 0;
        QList<DisplayRowState> displayRows;
        BreakReminderConfig breakReminder;
        QList<LibraryVideoItem> libraryItems;
        AppAppearance appearanceMode = AppAppearance::system;
        AppAppearance wallpaperAppearanceMode = AppAppearance::system;
    };

    template <typename T>
    void assign(T &field, const T &value, void (AppState::*notify)());
    // Stores a loaded value into the first item with `url`; dropped when the list no longer has it.
    void storeThumbnail(const QUrl &url, const QImage &image);
    void storeDuration(const QUrl &url, std::optional<double> seconds);
    int rowOf(const QUrl &url) const;

    Services services;
    Fields fields;
    QTimer *refreshTimer = nullptr;
    VideoCopier *copier;
    // Where each URL stands in libraryItems.
    QHash<QUrl, int> libraryRows;
    // Videos whose still or running time is being loaded.
    QSet<QUrl> loadingThumbnails;
    QSet<QUrl> loadingDurations;
};

} // namespace orvella
