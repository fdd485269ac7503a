#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <memory>

namespace orvella {

class AppState;
class CompositionRoot;
class DesktopIconsNotice;
class MenuBarController;
class RotationController;
class ScreenLockObserver;
class ScreenPowerObserver;
class UpdaterController;
class WallpaperEngine;
class WallpaperEngineAdapter;

// Owns the engine, the rotation and the session observers for the life of the
// process and wires them to the process-wide instances of the root. Holds no
// behaviour of its own beyond that wiring.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    // Builds the engine and the rotation; every process-wide instance of
    // `root` exists already.
    explicit AppDelegate(CompositionRoot &root, QObject *parent = nullptr);
    ~AppDelegate() override;

    // Runs the launch sequence once.
    void applicationDidFinishLaunching();

    // URLs the desktop delivered (the orvella scheme), each handed to the
    // account from its own turn of the event loop, in order.
    void openURLs(const QList<QUrl> &urls);

    // One wallpaper window per display, from construction on.
    std::unique_ptr<WallpaperEngine> wallpaperEngine;
    // The settings state shared with the tray menu and the settings window.
    std::unique_ptr<AppState> state;
    // Chooses and advances the videos; started at launch.
    std::unique_ptr<RotationController> rotationController;
    // Software updates; its schedule runs from construction on.
    std::unique_ptr<UpdaterController> updaterController;
    // The tray icon and its menu, from launch step 8 on.
    std::unique_ptr<MenuBarController> menuBarController;
    // Installed at launch.
    std::unique_ptr<ScreenLockObserver> screenLockObserver;
    std::unique_ptr<ScreenPowerObserver> screenPowerObserver;
    // Tells the user once when the video has to hide the desktop's icons.
    std::unique_ptr<DesktopIconsNotice> desktopIconsNotice;

private:
    CompositionRoot &root;
    // The engine as the rotation sees it.
    std::unique_ptr<WallpaperEngineAdapter> rotationEngine;
    bool launched = false;
};

} // namespace orvella
