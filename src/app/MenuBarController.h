#pragma once

#include "app/TrayCountdownIcon.h"

#include <QObject>
#include <QString>

#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace orvella {

class AppState;
class BreakReminderController;
class Clock;
class DesktopNotifications;
class LaunchAtLogin;
class SystemAppearance;
class TrayPanel;
class UpdaterController;
class WindowOpener;

// The tray icon and its menu. A tray has no text title on Linux, so the
// break countdown is drawn into the icon every second and set as its tool
// tip. The menu opens the settings, skips to the next video, shows and
// controls the break reminders, checks for updates, toggles the login item
// and quits. Where the desktop has no tray at all, it says so once and the
// settings stay reachable from the command line and a second start.
class MenuBarController : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        AppState &state;
        UpdaterController &updaterController;
        LaunchAtLogin &launchAtLogin;
        BreakReminderController &breaks;
        WindowOpener &settingsOpener;
        Clock &clock;
        SystemAppearance &systemAppearance;
        TrayPanel &trayPanel;
        DesktopNotifications &notifications;
    };

    // How long a tray host that starts with the session gets before its
    // absence is reported.
    static constexpr int trayGraceMs = 15000;

    explicit MenuBarController(Services services, QObject *parent = nullptr);
    ~MenuBarController() override;

    QSystemTrayIcon *statusItem() const { return trayIcon; }
    QMenu *menu() const { return trayMenu; }
    QMenu *pauseMenu() const { return pauseSubmenu; }
    QAction *launchAtLoginItem() const { return loginAction; }
    QAction *breakStatusItem() const { return breakStatusAction; }
    QTimer *displayTimer() const { return titleTimer; }

    // The menu's actions.
    void openSettings();
    void nextVideo();
    void checkForUpdates();
    void pauseBreaks(QAction *item);
    void resetBreaks();
    void toggleLaunchAtLogin();
    void quit();
    // Before the menu shows: the break status line and the login item's mark.
    void menuWillOpen();

    // One tick of the display timer: the countdown into the icon and tool tip.
    void refreshTitle();
    QString title() const { return shownTitle; }
    TrayCountdownIcon::PanelTone panelTone() const;

    // Reports a missing tray once (trace and notification); nothing when a
    // tray is there or it was said before.
    void checkTrayAvailability();

private:
    QAction *addAction(QMenu *menu, const QString &title, void (MenuBarController::*action)());

    Services services;
    QSystemTrayIcon *trayIcon;
    QMenu *trayMenu;
    QMenu *pauseSubmenu;
    QAction *loginAction;
    QAction *breakStatusAction;
    QTimer *titleTimer;
    QTimer *trayGraceTimer;
    QString shownTitle;
    std::optional<TrayCountdownIcon::PanelTone> shownTone;
    bool missingTrayReported = false;
};

} // namespace orvella
