/*
 * Exercises the Advanced settings pane against the real application state and store, driving its
 * widgets the way a user would. The local `Pane` fixture builds the rig, attaches spies to the two
 * appearance signals and only then creates the view, so anything emitted while the view opens is
 * counted. Each test either checks what the view shows after opening, after a state change or
 * after a re-show, or clicks a control and checks the saved document, the emitted signals, the
 * login-item fake and the backend's heartbeat count. The restore tests wait up to ten seconds on
 * `wallpaperSyncChanged`, because the restore finishes asynchronously.
 */
#include "settings/SettingsRig.h"

#include "settings/AdvancedSettingsView.h"
#include "settings/LabeledSegmentedPicker.h"
#include "settings/SegmentedControl.h"
#include "settings/ToggleSwitch.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace orvella;

namespace {

// Clicks the centre of the segment's rectangle, so the selection goes through the control's own
// mouse handling rather than a setter.
void choose(LabeledSegmentedPicker *picker, int segment)
{
    SegmentedControl *control = picker->control();
    QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(segment).center());
}

// Members are built in declaration order: the rig first, then the spies, then the view. The view
// is held by `unique_ptr` so a test can destroy it while work is still running, or build it again
// with `open()`.
struct Pane
{
    SettingsRig rig;
    // Counts requests to change the application's appearance. Any signal emitted while the view is
    // built or while a value is displayed shows up here.
    QSignalSpy appAppearance{rig.state.get(), &AppState::applicationAppearanceRequested};
    // Counts requests to apply a wallpaper appearance through the trigger, kept apart from the
    // application spy so each test can prove which side a picker reached.
    QSignalSpy wallpaperAppearance{&rig.appearanceTrigger, &WallpaperAppearanceTrigger::applyRequested};
    std::unique_ptr<AdvancedSettingsView> view;

    // `configure` shapes the stored playlist config that the rig starts from. `prepare` runs after
    // the rig exists but before the view does, so fakes and defaults set there are what the view
    // reads when it first opens.
    explicit Pane(const std::function<void(PlaylistConfig &)> &configure = {},
                  const std::function<void(SettingsRig &)> &prepare = {})
        : rig(0, configure)
    {
        if (prepare)
            prepare(rig);
        open();
    }
    void open()
    {
        // A fresh view reads every value from the rig's context at construction. It is resized so
        // that all rows are laid out before tests click positions computed from segment
        // rectangles.
        view = std::make_unique<AdvancedSettingsView>(rig.context());
        view->resize(600, 1200);
        view->show();
    }

    // Counts POST requests that the local backend received on the heartbeat path. Zero means no
    // statistics were sent.
    int heartbeats() const { return rig.backend.count("POST", QStringLiteral("/telemetry/heartbeat")); }
};

// A backed-up desktop picture: what the display showed before the first poster.
void backUpDesktopPicture(SettingsRig &rig)
{
    // The file is only created, with no content written, so a real path exists to back up and
    // later restore.
    const QString original = rig.paths.homeDir() + QStringLiteral("/mountains.jpg");
    QFile file(original);
    QVERIFY(file.open(QIODevice::WriteOnly));
    rig.displays.setDisplays({FakeDisplays::make(QStringLiteral("DP-1"), QRect(0, 0, 1920, 1080))});
    rig.desktopPicture.pictures.insert(QStringLiteral("DP-1"), original);
    // Backs up the picture currently shown on the single display `DP-1`. The display is then
    // pointed at a file in the poster cache, so it looks as if a poster replaced the original and
    // a restore has something to put back.
    rig.posterSync.backupOriginalsIfNeeded();
    rig.desktopPicture.pictures.insert(QStringLiteral("DP-1"), rig.posterSync.posterCacheDirectory() + QStringLiteral("/p.png"));
}

} // namespace

// The Advanced pane on the real application state and store, with a local
// backend for the heartbeat and fakes for the login item and the pictures.
class AdvancedPaneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Seeds every setting with a value other than its default, then checks that the view shows
    // each one and that neither opening nor an outside state change emits, registers or writes
    // anything.
    void openingThePaneShowsTheSettingsWithoutRunningAHandler()
    {
        Pane pane(
            [](PlaylistConfig &c) {
                c.appearanceMode = AppAppearance::dark;
                c.wallpaperAppearanceMode = AppAppearance::light;
                c.posterSyncEnabled = true;
                c.lockScreenEnabled = true;
            },
            [](SettingsRig &rig) {
                rig.loginItems.current = LoginItemStatus::enabled;
                rig.defaults.setValue(QStringLiteral("shareUsageStats"), false);
            });
        // The serialized document is captured before any comparisons, so the equality check at the
        // end shows that nothing the view did was saved.
        const QByteArray before = QJsonDocument(pane.rig.document()).toJson();
        QCOMPARE(pane.view->appThemePicker()->selection(), int(AppAppearance::dark));
        QCOMPARE(pane.view->wallpaperThemePicker()->selection(), int(AppAppearance::light));
        // The labels run System, Light, Dark, so a segment's index equals the `AppAppearance`
        // value. The theme test depends on this when it converts a segment number straight into a
        // mode.
        QCOMPARE(pane.view->appThemePicker()->control()->labels(),
                 (QStringList{QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")}));
        QVERIFY(!pane.view->usageStatisticsSwitch()->isChecked());
        QVERIFY(pane.view->launchAtLoginSwitch()->isChecked());
        QVERIFY(pane.view->posterSyncSwitch()->isChecked());
        QCOMPARE(pane.view->posterSyncStatusLabel()->text(), QStringLiteral("Syncing with playlist"));
        QVERIFY(pane.view->lockScreenSwitch()->isChecked());
        // Compared with the state's own status string instead of a literal, because that text
        // depends on the lock-screen fake.
        QCOMPARE(pane.view->lockScreenStatusLabel()->text(), pane.rig.state->lockScreenStatus());

        // A value changed elsewhere is shown, again without a handler.
        pane.rig.state->setAppearanceMode(AppAppearance::light);
        // Changing the state directly must update the switch and picker without going back through
        // their handlers.
        pane.rig.state->setPosterSyncEnabled(false);
        QCOMPARE(pane.view->appThemePicker()->selection(), int(AppAppearance::light));
        QVERIFY(!pane.view->posterSyncSwitch()->isChecked());

        // Zero emissions, no login calls, an unchanged document and no heartbeats together prove
        // that displaying values never triggers an action.
        QCOMPARE(pane.appAppearance.size(), 0);
        QCOMPARE(pane.wallpaperAppearance.size(), 0);
        QVERIFY(pane.rig.loginItems.calls.isEmpty());
        QCOMPARE(QJsonDocument(pane.rig.document()).toJson(), before);
        QCOMPARE(pane.heartbeats(), 0);
    }

    void anAbsentStatisticsPreferenceReadsAsShared()
    {
        // Clearing the registered defaults leaves `shareUsageStats` absent, and the switch must
        // still read it as on.
        Pane pane({}, [](SettingsRig &rig) { rig.defaults.registered.clear(); });
        QVERIFY(pane.view->usageStatisticsSwitch()->isChecked());
    }

    // The app theme reaches the application's windows, the wallpaper theme
    // the wallpaper (through the trigger); each saves, neither touches the other.
    void themesApplyTheirOwnSideAndSave_data()
    {
        // `wallpaper` selects the picker, `segment` is the segment clicked, and `stored` is the
        // string expected in the saved JSON.
        QTest::addColumn<bool>("wallpaper");
        QTest::addColumn<int>("segment");
        QTest::addColumn<QString>("stored");
        // Segment 2 becomes `AppAppearance(2)`, stored as "dark". Segment 1 becomes light. Segment
        // 0 (System) is the default, so clicking it would be no change.
        QTest::newRow("app dark") << false << 2 << "dark";
        QTest::newRow("app light") << false << 1 << "light";
        QTest::newRow("wallpaper dark") << true << 2 << "dark";
        QTest::newRow("wallpaper light") << true << 1 << "light";
    }
    void themesApplyTheirOwnSideAndSave()
    {
        QFETCH(bool, wallpaper);
        QFETCH(int, segment);
        QFETCH(QString, stored);
        Pane pane;
        choose(wallpaper ? pane.view->wallpaperThemePicker() : pane.view->appThemePicker(), segment);

        const QJsonObject document = pane.rig.document();
        // Valid only because the segment order matches the enum order, as the label check in the
        // first test confirms.
        const AppAppearance mode = AppAppearance(segment);
        if (wallpaper) {
            QCOMPARE(pane.wallpaperAppearance.size(), 1);
            // The first argument of the first emission carries the chosen mode.
            QCOMPARE(pane.wallpaperAppearance.at(0).at(0).value<AppAppearance>(), mode);
            QCOMPARE(pane.appAppearance.size(), 0);
            QCOMPARE(document.value(QStringLiteral("wallpaperAppearanceMode")).toString(), stored);
            // The other side's mode stays "system", the fixture default, which proves a picker
            // saves only its own key.
            QCOMPARE(document.value(QStringLiteral("appearanceMode")).toString(), QStringLiteral("system"));
        } else {
            QCOMPARE(pane.appAppearance.size(), 1);
            QCOMPARE(pane.appAppearance.at(0).at(0).value<AppAppearance>(), mode);
            QCOMPARE(pane.wallpaperAppearance.size(), 0);
            QCOMPARE(document.value(QStringLiteral("appearanceMode")).toString(), stored);
            QCOMPARE(document.value(QStringLiteral("wallpaperAppearanceMode")).toString(), QStringLiteral("system"));
        }
    }

    // Switching the statistics on sends one heartbeat at once; off sends none.
    void theStatisticsSwitchSendsOneHeartbeatOnlyWhenTurnedOn_data()
    {
        // `sharedBefore` is the starting preference; the click flips it, and `sent` is the number
        // of heartbeats expected.
        QTest::addColumn<bool>("sharedBefore");
        QTest::addColumn<int>("sent");
        QTest::newRow("turned on") << false << 1;
        QTest::newRow("turned off") << true << 0;
    }
    void theStatisticsSwitchSendsOneHeartbeatOnlyWhenTurnedOn()
    {
        QFETCH(bool, sharedBefore);
        QFETCH(int, sent);
        // Capturing by reference is fine here because `prepare` runs inside the constructor, while
        // the test's local variables still exist.
        Pane pane({}, [&](SettingsRig &rig) { rig.defaults.setValue(QStringLiteral("shareUsageStats"), sharedBefore); });
        QSignalSpy finished(&pane.rig.telemetry, &TelemetryReporter::heartbeatFinished);
        pane.view->usageStatisticsSwitch()->click();

        QCOMPARE(pane.rig.defaults.value(QStringLiteral("shareUsageStats")).toBool(), !sharedBefore);
        // A heartbeat is sent asynchronously, so the test waits up to ten seconds for it to
        // finish. When none is expected, pending events are processed once so that a wrongly
        // queued request would still be counted.
        if (sent)
            QVERIFY(finished.wait(10000));
        else
            QCoreApplication::processEvents();
        QCOMPARE(pane.heartbeats(), sent);
        QCOMPARE(finished.size(), sent);
    }

    // The switch shows the system's status, read afresh, not what was asked.
    void theLoginSwitchShowsTheSystemsStatus_data()
    {
        // Only `enabled` turns the switch on. A login item that needs approval, is not registered
        // or is not found shows as off.
        QTest::addColumn<LoginItemStatus>("status");
        QTest::addColumn<bool>("shown");
        QTest::newRow("enabled") << LoginItemStatus::enabled << true;
        QTest::newRow("needs approval") << LoginItemStatus::requiresApproval << false;
        QTest::newRow("not registered") << LoginItemStatus::notRegistered << false;
        QTest::newRow("not found") << LoginItemStatus::notFound << false;
    }
    void theLoginSwitchShowsTheSystemsStatus()
    {
        QFETCH(LoginItemStatus, status);
        QFETCH(bool, shown);
        Pane pane({}, [&](SettingsRig &rig) { rig.loginItems.current = status; });
        QCOMPARE(pane.view->launchAtLoginSwitch()->isChecked(), shown);
    }

    void theLoginSwitchIsReadAgainWhenThePaneShowsAgain()
    {
        Pane pane;
        // The login fake starts at a non-enabled status, which the first check confirms.
        QVERIFY(!pane.view->launchAtLoginSwitch()->isChecked());
        // Registered elsewhere (the tray) while the window was hidden.
        pane.view->hide();
        pane.rig.loginItems.current = LoginItemStatus::enabled;
        pane.view->show();
        QVERIFY(pane.view->launchAtLoginSwitch()->isChecked());
        // An empty call list shows that the re-show only read the status and did not register
        // anything.
        QVERIFY(pane.rig.loginItems.calls.isEmpty());
    }

    void theLoginSwitchRegistersAndShowsWhatTheSystemMadeOfIt()
    {
        Pane pane;
        pane.view->launchAtLoginSwitch()->click();
        // The switch state after the click comes from the fake's status after registering, not
        // from the click itself.
        QCOMPARE(pane.rig.loginItems.calls, QStringList{QStringLiteral("register")});
        QVERIFY(pane.view->launchAtLoginSwitch()->isChecked());

        pane.view->launchAtLoginSwitch()->click();
        QCOMPARE(pane.rig.loginItems.calls.last(), QStringLiteral("unregister"));
        QVERIFY(!pane.view->launchAtLoginSwitch()->isChecked());

        // A registration the system refuses leaves the switch off.
        pane.rig.loginItems.nextFailure = QStringLiteral("no autostart folder");
        pane.view->launchAtLoginSwitch()->click();
        QCOMPARE(pane.rig.loginItems.calls.last(), QStringLiteral("register"));
        QVERIFY(!pane.view->launchAtLoginSwitch()->isChecked());
    }

    void theSyncSwitchesSaveAndTheirStatusFollows_data()
    {
        QTest::addColumn<bool>("lockScreen");
        QTest::newRow("desktop picture") << false;
        QTest::newRow("lock screen") << true;
    }
    void theSyncSwitchesSaveAndTheirStatusFollows()
    {
        QFETCH(bool, lockScreen);
        // A lock screen that shows a picture of its own, as Plasma's does.
        Pane pane(
            [](PlaylistConfig &c) {
                c.posterSyncEnabled = false;
                c.lockScreenEnabled = false;
            },
            [](SettingsRig &rig) {
                // The fake lock-screen system is marked as able to show a still picture, and the
                // state's status is recomputed before the view reads it, so both rows start at
                // "Off".
                rig.lockScreenSystem.stillPictureSupported = true;
                rig.state->refreshLockScreenStatus();
            });
        // Each data row picks the matching switch, status label and document key, so one body
        // covers both sync switches.
        ToggleSwitch *toggle = lockScreen ? pane.view->lockScreenSwitch() : pane.view->posterSyncSwitch();
        QLabel *status = lockScreen ? pane.view->lockScreenStatusLabel() : pane.view->posterSyncStatusLabel();
        const QString key = lockScreen ? QStringLiteral("lockScreenEnabled") : QStringLiteral("posterSyncEnabled");
        QCOMPARE(status->text(), QStringLiteral("Off"));

        toggle->click();
        QVERIFY(pane.rig.document().value(key).toBool());
        QCOMPARE(status->text(), QStringLiteral("Syncing with playlist"));

        toggle->click();
        QVERIFY(!pane.rig.document().value(key).toBool());
        QCOMPARE(status->text(), QStringLiteral("Off"));
    }

    // The restore runs off the main thread; the status then tells the result,
    // also when the pane was closed meanwhile.
    void restoringTheWallpaperTellsWhetherThereWasAnything_data()
    {
        QTest::addColumn<bool>("backedUp");
        QTest::addColumn<bool>("closeFirst");
        QTest::addColumn<QString>("status");
        QTest::newRow("nothing backed up") << false << false << "Nothing to restore";
        QTest::newRow("backed up") << true << false << "Restored original wallpaper";
        QTest::newRow("pane closed meanwhile") << true << true << "Restored original wallpaper";
    }
    void restoringTheWallpaperTellsWhetherThereWasAnything()
    {
        QFETCH(bool, backedUp);
        QFETCH(bool, closeFirst);
        QFETCH(QString, status);
        Pane pane({}, [&](SettingsRig &rig) {
            if (backedUp)
                backUpDesktopPicture(rig);
        });
        // The spy is attached before the click so a quickly finishing restore is still caught.
        QSignalSpy changes(pane.rig.state.get(), &AppState::wallpaperSyncChanged);
        QTest::mouseClick(pane.view->restoreWallpaperButton(), Qt::LeftButton);
        if (closeFirst) {
            // Destroying the view while the restore is running checks that the result still
            // reaches the state without any widget to receive it.
            pane.view.reset();
        } else {
            // The button stays disabled while the restore is in progress, which stops a second
            // restore from being started.
            QVERIFY(!pane.view->restoreWallpaperButton()->isEnabled());
        }
        QVERIFY(changes.wait(10000));
        QCOMPARE(pane.rig.state->posterSyncStatus(), status);
        if (!closeFirst) {
            QCOMPARE(pane.view->posterSyncStatusLabel()->text(), status);
            QVERIFY(pane.view->restoreWallpaperButton()->isEnabled());
        }
        // After a successful restore, DP-1 shows the backed-up file again and the backup's state
        // file has been removed.
        if (backedUp) {
            QCOMPARE(pane.rig.desktopPicture.pictures.value(QStringLiteral("DP-1")),
                     pane.rig.paths.homeDir() + QStringLiteral("/mountains.jpg"));
            // Forgotten: a second restore finds nothing.
            QVERIFY(!QFile::exists(pane.rig.posterSync.stateFilePath()));
        }
    }

    void restoringTheLockScreenWithoutABackupFindsNothing()
    {
        // With no lock-screen backup, the restore still runs the same disable, wait and re-enable
        // cycle and reports "Nothing to restore".
        Pane pane;
        QSignalSpy changes(pane.rig.state.get(), &AppState::wallpaperSyncChanged);
        QTest::mouseClick(pane.view->restoreLockScreenButton(), Qt::LeftButton);
        QVERIFY(!pane.view->restoreLockScreenButton()->isEnabled());
        QVERIFY(changes.wait(10000));
        QCOMPARE(pane.view->lockScreenStatusLabel()->text(), QStringLiteral("Nothing to restore"));
        QVERIFY(pane.view->restoreLockScreenButton()->isEnabled());
    }
};

QTEST_MAIN(AdvancedPaneTest)
#include "tst_advanced_pane.moc"
