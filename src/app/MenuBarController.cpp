/*
 * Runs the tray icon and its menu. The constructor builds the icon, the menu and its actions and
 * wires each action to a method that calls one service. A one-second timer and system appearance
 * changes redraw the countdown icon. It is repainted only when the text or panel tone differs from
 * the last one shown. Opening the menu refreshes the break status line and the login checkmark. A
 * single-shot grace timer reports a missing tray at most once.
 */
#include "app/MenuBarController.h"

#include "app/WindowOpener.h"
#include "breaks/BreakReminderController.h"
#include "breaks/UntilMorning.h"
#include "config/AppState.h"
#include "platform/Clock.h"
#include "platform/DesktopNotifications.h"
#include "platform/SystemAppearance.h"
#include "platform/Trace.h"
#include "platform/TrayPanel.h"
#include "shell/LaunchAtLogin.h"
#include "shell/UpdaterController.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QPair>
#include <QSystemTrayIcon>
#include <QTimer>

namespace orvella {

MenuBarController::MenuBarController(Services controllerServices, QObject *parent)
    : QObject(parent)
    , services(controllerServices)
{
    trayIcon = new QSystemTrayIcon(this);
    loginAction = new QAction(tr("Launch at Login"), this);
    loginAction->setCheckable(true);
    connect(loginAction, &QAction::triggered, this, &MenuBarController::toggleLaunchAtLogin);
    breakStatusAction = new QAction(tr("Next break in ..."), this);
    breakStatusAction->setEnabled(false);

    // The first call always paints, because shownTone starts empty and so never equals a tone.
    refreshTitle();
    titleTimer = new QTimer(this);
    titleTimer->setInterval(1000);
    connect(titleTimer, &QTimer::timeout, this, &MenuBarController::refreshTitle);
    titleTimer->start();
    connect(&services.systemAppearance, &SystemAppearance::changed, this, &MenuBarController::refreshTitle);

    // The menu has no parent, so the destructor deletes it; setting it as the tray's context menu
    // does not hand it over.
    trayMenu = new QMenu;
    trayMenu->setTitle(tr("Orvella"));
    connect(trayMenu, &QMenu::aboutToShow, this, &MenuBarController::menuWillOpen);
    addAction(trayMenu, tr("Open Settings\u2026"), &MenuBarController::openSettings);
    addAction(trayMenu, tr("Next Video"), &MenuBarController::nextVideo);
    trayMenu->addSeparator();
    trayMenu->addAction(breakStatusAction);

    // The pause lengths, "Until Morning" fixed now: the time from launch to the next 08:00.
    pauseSubmenu = trayMenu->addMenu(tr("Pause Breaks"));
    // The seconds are stored on each action with setData and read back in pauseBreaks. The "Until
    // Morning" value is not recomputed later. At 22:30 it holds 34200 seconds, and if chosen at
    // 06:00 it pauses breaks until 15:30.
    const QList<QPair<QString, double>> pauses{
        {tr("30 Minutes"), 1800.0},
        {tr("1 Hour"), 3600.0},
        {tr("2 Hours"), 7200.0},
        {tr("Until Morning"), secondsUntilMorning(services.clock.now().toLocalTime())},
    };
    for (const auto &[title, seconds] : pauses) {
        QAction *item = pauseSubmenu->addAction(title);
        item->setData(seconds);
        connect(item, &QAction::triggered, this, [this, item] { pauseBreaks(item); });
    }
    addAction(trayMenu, tr("Reset Breaks"), &MenuBarController::resetBreaks);
    trayMenu->addSeparator();
    addAction(trayMenu, tr("Check for Updates\u2026"), &MenuBarController::checkForUpdates);
    trayMenu->addSeparator();
    // The mark is set from the system here and again each time the menu opens, since the login
    // item can change outside the menu.
    loginAction->setChecked(services.launchAtLogin.isEnabled());
    trayMenu->addAction(loginAction);
    trayMenu->addSeparator();
    QAction *quitItem = addAction(trayMenu, tr("Quit Orvella"), &MenuBarController::quit);
    quitItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quitItem->setShortcutVisibleInContextMenu(true);

    trayIcon->setContextMenu(trayMenu);
    // A click on the icon opens the menu too, as the right-click does.
    connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            trayMenu->popup(QCursor::pos());
    });
    trayIcon->show();

    trayGraceTimer = new QTimer(this);
    trayGraceTimer->setSingleShot(true);
    trayGraceTimer->setInterval(trayGraceMs);
    connect(trayGraceTimer, &QTimer::timeout, this, &MenuBarController::checkTrayAvailability);
    // The grace timer starts only when no tray is present at construction. A tray host that
    // appears within trayGraceMs is then never reported.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        trayGraceTimer->start();
}

MenuBarController::~MenuBarController()
{
    delete trayMenu;
}

QAction *MenuBarController::addAction(QMenu *menu, const QString &title, void (MenuBarController::*action)())
{
    QAction *item = menu->addAction(title);
    connect(item, &QAction::triggered, this, action);
    return item;
}

void MenuBarController::openSettings()
{
    services.settingsOpener.show();
}

void MenuBarController::nextVideo()
{
    services.state.nextVideo();
}

void MenuBarController::checkForUpdates()
{
    services.updaterController.checkForUpdates();
}

void MenuBarController::pauseBreaks(QAction *item)
{
    bool isNumber = false;
    // A null item or data that is not a number leaves isNumber false, so no pause is made.
    const double seconds = item ? item->data().toDouble(&isNumber) : 0;
    if (isNumber)
        services.breaks.pause(seconds);
}

void MenuBarController::resetBreaks()
{
    services.breaks.reset();
}

void MenuBarController::toggleLaunchAtLogin()
{
    services.launchAtLogin.setEnabled(!services.launchAtLogin.isEnabled());
    // What the system says now, so a refused registration shows unchecked.
    loginAction->setChecked(services.launchAtLogin.isEnabled());
}

void MenuBarController::quit()
{
    QCoreApplication::quit();
}

void MenuBarController::menuWillOpen()
{
    breakStatusAction->setText(services.breaks.statusText());
    loginAction->setChecked(services.launchAtLogin.isEnabled());
}

TrayCountdownIcon::PanelTone MenuBarController::panelTone() const
{
    // When the tray panel cannot tell its own shade (an empty optional), the system appearance
    // decides. The icon's geometry locates the panel.
    const bool dark = services.trayPanel.isDark(trayIcon->geometry()).value_or(services.systemAppearance.isDark());
    return dark ? TrayCountdownIcon::PanelTone::dark : TrayCountdownIcon::PanelTone::light;
}

void MenuBarController::refreshTitle()
{
    const QString text = services.breaks.countdownText();
    const TrayCountdownIcon::PanelTone tone = panelTone();
    // This skips the per-second redraw when neither the countdown text nor the tone has changed.
    if (text == shownTitle && shownTone == tone)
        return;
    shownTitle = text;
    shownTone = tone;
    trayIcon->setIcon(TrayCountdownIcon::icon(text, tone));
    trayIcon->setToolTip(text);
}

void MenuBarController::checkTrayAvailability()
{
    // missingTrayReported keeps later calls quiet, and a tray that appeared during the grace
    // period ends the check without a report.
    if (missingTrayReported || QSystemTrayIcon::isSystemTrayAvailable())
        return;
    missingTrayReported = true;
    trace(QStringLiteral("[MenuBarController] no system tray; the settings open with: orvella --open-settings"));
    services.notifications.notify(
        tr("Orvella is running"),
        tr("This desktop has no system tray, so Orvella has no menu here. Start Orvella again, or run "
           "\"orvella --open-settings\", to open its settings."));
}

} // namespace orvella
