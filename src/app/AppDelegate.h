#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

namespace orvella {

struct PlatformServices;
class RotationController;
class ScreenLockObserver;
class ScreenPowerObserver;
class WallpaperEngine;

// Owns the long-lived components for the life of the process and wires their
// callbacks to each other. Holds no behaviour of its own beyond that wiring.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    explicit AppDelegate(PlatformServices &platform, QObject *parent = nullptr);
    ~AppDelegate() override;

    // Runs the launch sequence once.
    void applicationDidFinishLaunching();

    // URLs the desktop delivered (the orvella scheme), each handed on in order.
    void openURLs(const QList<QUrl> &urls);

    // Where delivered URLs go until the account component takes them.
    std::function<void(const QUrl &)> urlHandler;

    // One wallpaper window per display, from construction on.
    std::unique_ptr<WallpaperEngine> wallpaperEngine;
    // Chooses and advances the videos; started at launch.
    std::unique_ptr<RotationController> rotationController;
    // Installed at launch.
    std::unique_ptr<ScreenLockObserver> screenLockObserver;
    std::unique_ptr<ScreenPowerObserver> screenPowerObserver;

private:
    PlatformServices &platform;
    bool launched = false;
};

} // namespace orvella
