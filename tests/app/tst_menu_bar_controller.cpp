/*
 * Drives the tray menu of the fully wired application through its QAction objects, with every
 * platform service replaced by fakes. Each test builds a fresh Tray, which prepares a clock, one
 * display, a video folder and a saved playlist, and then launches the application. Tests trigger
 * menu items and read back the results from the break controller, the saved playlist, the fake
 * login items, the notifications and the trace. The status line and the login mark are refreshed
 * only when the menu's aboutToShow signal fires, so several tests emit it by hand before reading
 * them.
 */
#include "app/AppDelegate.h"
#include "app/CompositionRoot.h"
#include "app/MenuBarController.h"
#include "app/WindowOpener.h"
#include "breaks/BreakReminderController.h"
#include "config/AppState.h"
#include "config/ConfigStore.h"
#include "fakes/FakePlatform.h"
#include "fakes/TraceRecorder.h"
#include "rotation/RotationTrigger.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace orvella;

namespace {

// The application on fakes, launched, with its tray menu. The clock starts
// at `start` (local time), the default folder holds `videos` videos.
struct Tray
{
    // The fakes are handed to the composition root through take(), yet the tests keep reading and
    // setting them through this member after the launch, for example moving the clock or changing
    // the login status.
    FakePlatform fakes;
    std::unique_ptr<CompositionRoot> root;
    QString folder;

    // Everything the launch reads is set before the CompositionRoot is built, because
    // applicationDidFinishLaunching runs at the end of this constructor. Setting
    // hasRequestedLoginItem to true makes this count as a later launch, so the first-launch
    // question is not asked.
    explicit Tray(int videos = 3, QDateTime start = QDateTime(QDate(2025, 3, 3), QTime(10, 0), Qt::LocalTime))
    {
        fakes.clock->set(start);
        fakes.userDefaults->setValue(QStringLiteral("hasRequestedLoginItem"), true);
        // No launch heartbeat: a call still waiting when the objects go would leak its frame.
        fakes.userDefaults->setValue(QStringLiteral("shareUsageStats"), false);
        fakes.displays->setDisplays({FakeDisplays::make(QStringLiteral("11"), QRect(0, 0, 1920, 1080))});
        folder = fakes.paths->homeDir() + QStringLiteral("/LiveWallpapers");
        // The files are created empty. The test rows rely only on their count and on the names
        // v0.mp4, v1.mp4 and so on.
        QDir().mkpath(folder);
        for (int i = 0; i < videos; ++i) {
            QFile file(folder + QStringLiteral("/v%1.mp4").arg(i));
            file.open(QIODevice::WriteOnly);
        }
        // A short-lived ConfigStore writes the playlist into the app data folder before the root
        // exists, so the launch loads this folder. lastAdvanced is set to the start time, stored
        // in UTC.
        ConfigStore(fakes.paths->appDataDir()).update([&](PlaylistConfig &c) {
            c.folderPath = folder;
            c.lastAdvanced = start.toUTC();
        });
        CompositionRoot::Options options;
        // Both addresses point at the local machine, so nothing the application sends leaves it.
        options.api.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        options.webSiteBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        FakePlatform &f = fakes;
        root = std::make_unique<CompositionRoot>(f.take(), options);
        // Launching here means each test starts with the menu already built and its display timer
        // running.
        root->delegate->applicationDidFinishLaunching();
    }

    MenuBarController &menu() const { return *root->delegate->menuBarController; }
    BreakReminderController &breaks() const { return *root->breakReminderController; }

    QAction *item(const QString &title) const
    {
        for (QAction *action : menu().menu()->actions()) {
            if (action->text() == title)
                return action;
        }
        for (QAction *action : menu().pauseMenu()->actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }
    // Loads from the store on each call, so it reflects whatever a triggered item has just saved.
    PlaylistConfig config() const { return root->configStore->load(); }
};

} // namespace

class MenuBarControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Separators are written as "---" in the expected list. The pause lengths are not in this list
    // because they sit in their own submenu, which is checked separately below.
    void menuHasTheItemsInOrder()
    {
        Tray tray;
        QStringList titles;
        for (QAction *action : tray.menu().menu()->actions())
            titles.append(action->isSeparator() ? QStringLiteral("---") : action->text());
        QCOMPARE(titles, (QStringList{QStringLiteral("Open Settings\u2026"), QStringLiteral("Next Video"),
                                      QStringLiteral("---"), QStringLiteral("Next break in ..."),
                                      QStringLiteral("Pause Breaks"), QStringLiteral("Reset Breaks"),
                                      QStringLiteral("---"), QStringLiteral("Check for Updates\u2026"),
                                      QStringLiteral("---"), QStringLiteral("Launch at Login"),
                                      QStringLiteral("---"), QStringLiteral("Quit Orvella")}));
        QVERIFY(!tray.menu().breakStatusItem()->isEnabled());
        QVERIFY(tray.menu().launchAtLoginItem()->isCheckable());
        QCOMPARE(tray.item(QStringLiteral("Quit Orvella"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QStringList pauses;
        for (QAction *action : tray.menu().pauseMenu()->actions())
            pauses.append(action->text());
        QCOMPARE(pauses, (QStringList{QStringLiteral("30 Minutes"), QStringLiteral("1 Hour"), QStringLiteral("2 Hours"),
                                      QStringLiteral("Until Morning")}));
    }

    // The rows show that the pause lasts until the next 08:00. Launched at 07:00 it is 3600 s; at
    // 09:00 it is 23 hours; at 07:59:30 it is 30 s; at exactly 08:00 it is a whole day, not zero.
    void untilMorningIsFixedAtLaunch_data()
    {
        QTest::addColumn<QTime>("launchedAt");
        QTest::addColumn<double>("seconds");
        QTest::newRow("07:00") << QTime(7, 0) << 3600.0;
        QTest::newRow("09:00") << QTime(9, 0) << 23 * 3600.0;
        QTest::newRow("08:00 exactly") << QTime(8, 0) << 86400.0;
        QTest::newRow("07:59:30") << QTime(7, 59, 30) << 30.0;
    }
    void untilMorningIsFixedAtLaunch()
    {
        QFETCH(QTime, launchedAt);
        Tray tray(3, QDateTime(QDate(2025, 3, 3), launchedAt, Qt::LocalTime));
        QAction *morning = tray.item(QStringLiteral("Until Morning"));
        QTEST(morning->data().toDouble(), "seconds");
        // Choosing it later pauses for the length fixed at launch.
        tray.fakes.clock->advance(600);
        // Traced for the 07:00 row: the clock has moved on to 07:10, and triggering pauses for
        // 3600 s, to 08:10 rather than 08:00, because the item's data was fixed when the menu was
        // built.
        morning->trigger();
        QFETCH(double, seconds);
        QCOMPARE(tray.breaks().pausedUntilTime(), std::optional(tray.fakes.clock->now().addSecs(qint64(seconds))));
    }

    void pauseLengths_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("status");
        // Whole hours are written in minutes, so one hour reads "Paused for 60m 0s" and two hours
        // read "Paused for 120m 0s".
        QTest::newRow("30 minutes") << QStringLiteral("30 Minutes") << 1800 << QStringLiteral("Paused for 30m 0s");
        QTest::newRow("1 hour") << QStringLiteral("1 Hour") << 3600 << QStringLiteral("Paused for 60m 0s");
        QTest::newRow("2 hours") << QStringLiteral("2 Hours") << 7200 << QStringLiteral("Paused for 120m 0s");
    }
    void pauseLengths()
    {
        QFETCH(QString, title);
        QFETCH(int, seconds);
        Tray tray;
        tray.item(title)->trigger();
        QCOMPARE(tray.breaks().pausedUntilTime(), std::optional(tray.fakes.clock->now().addSecs(seconds)));
        // The status line is read as the menu opens.
        QCOMPARE(tray.menu().breakStatusItem()->text(), QStringLiteral("Next break in ..."));
        // Emitting aboutToShow by hand does what opening the menu would do, which is to refresh
        // the status line.
        Q_EMIT tray.menu().menu()->aboutToShow();
        QTEST(tray.menu().breakStatusItem()->text(), "status");
        // Reset ends the pause at once, and the next opening of the menu shows the countdown again
        // instead of the pause.
        tray.item(QStringLiteral("Reset Breaks"))->trigger();
        QVERIFY(!tray.breaks().pausedUntilTime());
        Q_EMIT tray.menu().menu()->aboutToShow();
        QVERIFY(tray.menu().breakStatusItem()->text().startsWith(QStringLiteral("Next break in ")));
    }

    void nextVideo_data()
    {
        QTest::addColumn<int>("videos");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("ticks");
        // With three videos the index moves from 0 to 1 and the rotation trigger is asked for one
        // forced tick. With an empty folder neither happens, and the saved playlist compares equal
        // to its state before the trigger.
        QTest::newRow("three videos") << 3 << 1 << 1;
        QTest::newRow("empty library does nothing") << 0 << 0 << 0;
    }
    void nextVideo()
    {
        QFETCH(int, videos);
        Tray tray(videos);
        const PlaylistConfig before = tray.config();
        QSignalSpy ticks(tray.root->rotationTrigger.get(), &RotationTrigger::forceTickRequested);
        tray.item(QStringLiteral("Next Video"))->trigger();
        QTEST(int(tray.config().currentIndex), "index");
        QTEST(int(ticks.size()), "ticks");
        if (videos == 0)
            QCOMPARE(tray.config(), before);
    }

    // The mark shows what the system says after the toggle, also when the
    // registration failed.
    void launchAtLoginFollowsTheRealStatus()
    {
        Tray tray;
        QAction *login = tray.item(QStringLiteral("Launch at Login"));
        QVERIFY(!login->isChecked());
        // The fake fails the next registration only once. The attempt is still recorded in calls,
        // but the mark stays off because it is set from the status read back after the toggle.
        tray.fakes.loginItems->nextFailure = QStringLiteral("autostart folder is read-only");
        login->trigger();
        QVERIFY(!login->isChecked());
        QCOMPARE(tray.fakes.loginItems->calls, QStringList{QStringLiteral("register")});
        // The second attempt succeeds, so both the fake's status and the mark become enabled. The
        // third trigger turns both off again.
        login->trigger();
        QVERIFY(login->isChecked());
        QCOMPARE(tray.fakes.loginItems->current, LoginItemStatus::enabled);
        login->trigger();
        QVERIFY(!login->isChecked());
        // Changed elsewhere (the settings, another program): the menu shows it when it opens.
        tray.fakes.loginItems->current = LoginItemStatus::enabled;
        Q_EMIT tray.menu().menu()->aboutToShow();
        QVERIFY(login->isChecked());
    }

    // Opening the settings twice makes one window and one refresh timer;
    // closing stops the timer.
    void openSettingsShowsTheWindowAndRefreshes()
    {
        Tray tray;
        // The refresh timer follows the settings window: there is none before opening, one after
        // opening, it is gone once the window closes, and it returns when the window is opened
        // again.
        QVERIFY(!tray.root->delegate->state->hasRefreshTimer());
        tray.item(QStringLiteral("Open Settings\u2026"))->trigger();
        QWidget *window = tray.root->settingsWindowOpener->window();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Orvella"));
        QVERIFY(tray.root->delegate->state->hasRefreshTimer());
        tray.item(QStringLiteral("Open Settings\u2026"))->trigger();
        // A second trigger brings back the same window instead of making a new one.
        QCOMPARE(tray.root->settingsWindowOpener->window(), window);
        window->close();
        QVERIFY(!tray.root->delegate->state->hasRefreshTimer());
        tray.item(QStringLiteral("Open Settings\u2026"))->trigger();
        QVERIFY(tray.root->delegate->state->hasRefreshTimer());
    }

    void checkForUpdatesAsksTheUpdater()
    {
        Tray tray;
        tray.item(QStringLiteral("Check for Updates\u2026"))->trigger();
        // This build has no feed: the updater's own dialog says so.
        QMessageBox *shown = nullptr;
        // Any visible message box among the top-level widgets counts. It is closed afterwards so
        // that it is not left on screen.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                shown = box;
        }
        QVERIFY(shown);
        shown->close();
    }

    // The countdown is the icon and the tool tip, refreshed each second and
    // drawn for the panel's tone.
    void countdownInIconAndToolTip()
    {
        Tray tray;
        MenuBarController &menu = tray.menu();
        // The display timer fires every 1000 ms. The title is the break controller's own countdown
        // text.
        QCOMPARE(menu.displayTimer()->interval(), 1000);
        QVERIFY(menu.displayTimer()->isActive());
        QCOMPARE(menu.title(), tray.breaks().countdownText());
        QCOMPARE(menu.statusItem()->toolTip(), QStringLiteral("5:00"));
        // The icon is compared by the cache key of a 22x22 rendering, so a countdown change must
        // produce a new image and not just reuse the old one.
        const qint64 before = menu.statusItem()->icon().pixmap(22, 22).toImage().cacheKey();
        // The controller is ticked by hand and refreshTitle is called directly, so the test does
        // not wait for the timer. One tick turns 5:00 into 4:59.
        tray.breaks().tick();
        menu.refreshTitle();
        QCOMPARE(menu.statusItem()->toolTip(), QStringLiteral("4:59"));
        QVERIFY(menu.statusItem()->icon().pixmap(22, 22).toImage().cacheKey() != before);

        // The panel tone follows the desktop's dark mode until the tray host reports its panel's
        // tone; once it does, that report decides the tone.
        QCOMPARE(menu.panelTone(), TrayCountdownIcon::PanelTone::light);
        tray.fakes.systemAppearance->set(true);
        QCOMPARE(menu.panelTone(), TrayCountdownIcon::PanelTone::dark);
        // What the tray's host says about its panel wins over the desktop's mode.
        tray.fakes.trayPanel->dark = false;
        QCOMPARE(menu.panelTone(), TrayCountdownIcon::PanelTone::light);
    }

    void missingTrayIsReportedOnce()
    {
        TraceRecorder trace;
        Tray tray;
        // The offscreen platform has no tray.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QVERIFY(tray.fakes.notifications->titles.isEmpty());
        // Two checks produce one notification: a missing tray is reported only once, and the trace
        // names it.
        tray.menu().checkTrayAvailability();
        tray.menu().checkTrayAvailability();
        QCOMPARE(tray.fakes.notifications->titles, QStringList{QStringLiteral("Orvella is running")});
        QVERIFY(trace.contains(QStringLiteral("[MenuBarController] no system tray")));
    }

    void quitEndsTheEventLoop()
    {
        Tray tray;
        // The trigger is queued on a zero timer so that it runs inside exec. exec returns 0 when
        // the quit item ends the loop.
        QTimer::singleShot(0, tray.item(QStringLiteral("Quit Orvella")), &QAction::trigger);
        QCOMPARE(QApplication::exec(), 0);
    }
};

QTEST_MAIN(MenuBarControllerTest)
#include "tst_menu_bar_controller.moc"
