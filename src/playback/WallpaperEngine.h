#pragma once

#include "config/Enumerations.h"
#include "playback/WallpaperWindow.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace orvella {

class Displays;

// Keeps exactly one wallpaper window per connected display, keyed by screen
// key; follows display and system appearance changes and applies the
// wallpaper appearance mode. It does not choose videos. Main thread only.
class WallpaperEngine : public QObject
{
    Q_OBJECT
public:
    // Builds the windows at once and starts observing.
    WallpaperEngine(Displays &displays, PlayerFactory &players, WallpaperSurfaceFactory &surfaces,
                    SystemAppearance &systemAppearance, Clock &clock, QObject *parent = nullptr);
    ~WallpaperEngine() override;

    // One window per display, each with a distinct screenID; owned by the engine.
    QList<WallpaperWindow *> windows() const;
    WallpaperWindow *window(const QString &screenKey) const;
    AppAppearance wallpaperAppearanceMode() const { return appearanceMode; }

    // A non-looping video ended on the display with that screen key.
    std::function<void(const QString &screenKey)> onVideoEnded;
    // The set of displays changed.
    std::function<void()> onScreensChanged;

    // Why nothing may play. Each is lifted on its own: waking displays while
    // the screen is still locked starts nothing.
    enum class Suspension { screenLocked = 1, displaysAsleep = 2 };
    // Pauses every player; until every suspension is lifted, no play(), no
    // visibility change and no new display starts one.
    void suspend(Suspension why);
    // When nothing holds playback any more, the visible windows play.
    void lift(Suspension why);
    bool isSuspended() const { return suspensions != 0; }

    // Brings the windows in line with the displays; true if the set of keys changed.
    bool rebuildWindows();
    void setWallpaperAppearanceMode(AppAppearance mode);
    void pauseAll();
    void resumeVisible();
    void reattachPlayers();

    // Notification handlers, public so tests can call them.
    void screensChanged();
    void systemAppearanceChanged();

    // Whether any window had to go above the desktop's own backdrop (and its icons).
    bool hidesDesktopIcons() const;

Q_SIGNALS:
    // A window went above a desktop window that paints an opaque backdrop.
    void desktopIconsHidden();
    // A window that plays once gave up on its video: the rotation treats that as its end.
    void videoGaveUp(const QString &screenKey);
    // A window gave up on `path`, looping or not; a receiver may play another file there at once.
    void recoveryExhausted(const QString &screenKey, const QString &path);

private:
    Displays &displays;
    WallpaperServices services;
    std::vector<std::unique_ptr<WallpaperWindow>> windowList;
    AppAppearance appearanceMode = AppAppearance::system;
    int suspensions = 0; // bits of Suspension
};

} // namespace orvella
