#include "account/AuthManager.h"
#include "account/TelemetryReporter.h"
#include "app/AppDelegate.h"
#include "app/CompositionRoot.h"
#include "app/WidgetFileDialogs.h"
#include "breaks/BreakReminderController.h"
#include "config/AppState.h"
#include "config/ConfigStore.h"
#include "fakes/FakePlatform.h"
#include "fakes/VideoFixtures.h"
#include "playback/DisplayCopyCache.h"
#include "playback/WallpaperAppearanceTrigger.h"
#include "playback/WallpaperEngine.h"
#include "rotation/RotationController.h"
#include "rotation/RotationTrigger.h"
#include "shell/LaunchAtLogin.h"
#include "shell/UpdaterController.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QPalette>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <functional>
#include <memory>

using namespace orvella;

Q_DECLARE_METATYPE(orvella::LoginItemStatus)

namespace {

// The first-launch question, when it is on screen.
QMessageBox *prompt()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("loginItemPrompt") && window->isVisible())
            return qobject_cast<QMessageBox *>(window);
    }
    return nullptr;
}

// The whole application on fakes: two displays, a folder of three videos, and
// a backend address where nothing listens.
struct Launch
{
    FakePlatform fakes;
    std::unique_ptr<CompositionRoot> root;
    QString folder;
    int heartbeats = 0;

    // `configure` writes the configuration the state starts from. Not the
    // first launch unless asked: the first asks about the login item.
    // `scene`, when given, sets up the displays and the folder's files.
    explicit Launch(const std::function<void(PlaylistConfig &)> &configure = {}, bool firstLaunch = false,
                    const std::function<void(FakeDisplays &, const QString &)> &scene = {})
    {
        if (!firstLaunch)
            fakes.userDefaults->setValue(QStringLiteral("hasRequestedLoginItem"), true);
        folder = fakes.paths->homeDir() + QStringLiteral("/LiveWallpapers");
        QDir().mkpath(folder);
        if (scene) {
            scene(*fakes.displays, folder);
        } else {
            fakes.displays->setDisplays({FakeDisplays::make(QStringLiteral("11"), QRect(0, 0, 1920, 1080)),
                                         FakeDisplays::make(QStringLiteral("22"), QRect(1920, 0, 1280, 1024))});
            for (const char *name : {"a.mp4", "b.mp4", "c.mp4"}) {
                QFile file(folder + QLatin1Char('/') + QLatin1String(name));
                file.open(QIODevice::WriteOnly);
            }
        }
        ConfigStore(fakes.paths->appDataDir()).update([&](PlaylistConfig &c) {
            c.folderPath = folder;
            if (configure)
                configure(c);
        });
        CompositionRoot::Options options;
        options.api.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        options.api.resendDelay = std::chrono::milliseconds(1);
        options.webSiteBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        // Copies must not wait behind whatever else keeps a test machine busy.
        options.displayCopyPriority = QThread::NormalPriority;
        FakePlatform &f = fakes;
        root = std::make_unique<CompositionRoot>(f.take(), options);
        QObject::connect(root->telemetryReporter.get(), &TelemetryReporter::heartbeatFinished,
                         [this] { ++heartbeats; });
        root->configStore->update([this](PlaylistConfig &c) {
            c.folderPath = folder;
            c.currentIndex = 0;
            c.lastAdvanced = fakes.clock->now();
        });
    }

    // A launch sends the heartbeat (to an address where nothing listens); it
    // ends within an event-loop turn or two, and nothing may still wait on it
    // when the objects go.
    ~Launch()
    {
        if (root->telemetryReporter->isStarted() && !QTest::qWaitFor([this] { return heartbeats > 0; }, 10000))
            qWarning("the launch heartbeat did not end");
    }

    AppDelegate &delegate() const { return *root->delegate; }

    // The file each display's player was given last, by screen key.
    QMap<QString, QString> playing() const
    {
        QMap<QString, QString> files;
        for (WallpaperWindow *window : delegate().wallpaperEngine->windows()) {
            const FakePlayer *player = fakes.playerFactory->playerFor(&window->surface());
            files.insert(window->screenID, player ? QFileInfo(player->path).fileName() : QString());
        }
        return files;
    }

    QList<FakePlayer *> players() const
    {
        QList<FakePlayer *> list;
        for (WallpaperWindow *window : delegate().wallpaperEngine->windows())
            list.append(fakes.playerFactory->playerFor(&window->surface()));
        return list;
    }
};

// Answers the question on screen, from inside its own event loop, with the
// button titled `answer`, first noting what the launch has done by then.
struct Answerer
{
    explicit Answerer(QString button)
        : answer(std::move(button))
    {
    }
    QString answer;
    bool asked = false;
    QString text;
    QString informative;
    QStringList buttons;
    bool rotationRunning = false;
    bool breaksStarted = false;
    bool lockObserverBuilt = true;
    bool trayBuilt = true;
    QVariant flag;

    void arm(Launch &launch)
    {
        QTimer::singleShot(0, qApp, [this, &launch] {
            QMessageBox *box = prompt();
            if (!box)
                return;
            asked = true;
            text = box->text();
            informative = box->informativeText();
            for (QAbstractButton *button : box->buttons())
                buttons.append(button->text());
            rotationRunning = launch.delegate().rotationController->isRunning();
            breaksStarted = launch.root->breakReminderController->isStarted();
            lockObserverBuilt = launch.delegate().screenLockObserver != nullptr;
            trayBuilt = launch.delegate().menuBarController != nullptr;
            flag = launch.fakes.userDefaults->value(QStringLiteral("hasRequestedLoginItem"));
            // The rotation answers while the question waits.
            launch.root->configStore->update([](PlaylistConfig &c) { c.currentIndex = 1; });
            launch.root->rotationTrigger->forceTick();
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == answer)
                    button->click();
            }
        });
    }
};

QMap<QString, QString> both(const char *file)
{
    return {{QStringLiteral("11"), QLatin1String(file)}, {QStringLiteral("22"), QLatin1String(file)}};
}

} // namespace

// The composition root and the launch, run on a complete set of fake
// platform services: no X server, no bus, no waiting on the clock.
class AppDelegateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void constructionBuildsBlackWindowsAndWaitsForTheLaunch()
    {
        Launch launch;
        AppDelegate &delegate = launch.delegate();
        QCOMPARE(delegate.wallpaperEngine->windows().size(), 2);
        QVERIFY(!delegate.rotationController->isRunning());
        QVERIFY(!delegate.screenLockObserver);
        QCOMPARE(launch.playing(), (QMap<QString, QString>{{QStringLiteral("11"), QString()},
                                                           {QStringLiteral("22"), QString()}}));
        // Before the rotation runs, asking it to look again does nothing.
        launch.root->rotationTrigger->forceTick();
        QCOMPARE(launch.playing().value(QStringLiteral("11")), QString());
    }

    void launchStartsEverythingOnce()
    {
        Launch launch([](PlaylistConfig &c) { c.wallpaperAppearanceMode = AppAppearance::dark; });
        AppDelegate &delegate = launch.delegate();
        delegate.applicationDidFinishLaunching();

        QCOMPARE(delegate.wallpaperEngine->wallpaperAppearanceMode(), AppAppearance::dark);
        QCOMPARE(launch.fakes.userDefaults->value(QStringLiteral("shareUsageStats")), QVariant(true));
        QCOMPARE(launch.fakes.webBrowser->registered, QStringList{QStringLiteral("orvella")});
        QVERIFY(launch.root->telemetryReporter->isStarted());
        QVERIFY(delegate.rotationController->isRunning());
        QVERIFY(launch.root->breakReminderController->isStarted());
        QVERIFY(delegate.screenLockObserver && delegate.screenPowerObserver);
        QCOMPARE(launch.playing(), both("a.mp4"));

        // A second launch repeats nothing.
        const int loads = launch.players().first()->loadCount;
        delegate.applicationDidFinishLaunching();
        QCOMPARE(launch.players().first()->loadCount, loads);
        QCOMPARE(launch.fakes.webBrowser->registered.size(), 1);
    }

    void theStateIsBuiltFromTheConfigurationBeforeTheLaunch()
    {
        Launch launch([](PlaylistConfig &c) {
            c.intervalSeconds = 120;
            c.appearanceMode = AppAppearance::dark;
        });
        AppState &state = *launch.delegate().state;
        QCOMPARE(state.intervalMinutes(), 2.0);
        QCOMPARE(state.folderPath(), launch.folder);
        QCOMPARE(state.videoFileNames(), (QStringList{QStringLiteral("a.mp4"), QStringLiteral("b.mp4"), QStringLiteral("c.mp4")}));
        QCOMPARE(state.displayRows().size(), 2);
        QCOMPARE(state.libraryItems().size(), 3);

        // The launch takes the application appearance from the state; a
        // change back to the system setting gives the desktop's look back.
        const QPalette original = QApplication::palette();
        launch.delegate().applicationDidFinishLaunching();
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x1e, 0x1e, 0x1e));
        state.setAppearanceMode(AppAppearance::system);
        state.appearanceModeChanged();
        QCOMPARE(QApplication::palette().color(QPalette::Window), original.color(QPalette::Window));
        QCOMPARE(launch.root->configStore->load().appearanceMode, AppAppearance::system);

        // The menu's Next Video and the library's play reach the wallpaper at once.
        QCOMPARE(launch.playing(), both("a.mp4"));
        state.nextVideo();
        QCOMPARE(launch.playing(), both("b.mp4"));
        state.playLibraryItem(state.libraryItems().at(2));
        QCOMPARE(launch.playing(), both("c.mp4"));
    }

    void theRootInstallsTheWidgetPanelsWhereThePlatformHasNone()
    {
        FakePlatform fakes;
        std::unique_ptr<PlatformServices> services = fakes.take();
        services->fileDialogs.reset();
        CompositionRoot::Options options;
        options.api.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        options.webSiteBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        CompositionRoot root(std::move(services), options);
        QVERIFY(dynamic_cast<WidgetFileDialogs *>(root.platform->fileDialogs.get()));
        QVERIFY(root.delegate->state);
    }

    void settingsReachTheRotationAndTheEngineThroughTheTriggers()
    {
        Launch launch;
        launch.delegate().applicationDidFinishLaunching();

        launch.root->configStore->update([](PlaylistConfig &c) { c.currentIndex = 2; });
        launch.root->rotationTrigger->forceTick();
        QCOMPARE(launch.playing(), both("c.mp4"));

        launch.root->wallpaperAppearanceTrigger->apply(AppAppearance::dark);
        QCOMPARE(launch.delegate().wallpaperEngine->wallpaperAppearanceMode(), AppAppearance::dark);
        for (const FakePlayer *player : launch.players())
            QCOMPARE(player->dimOpacity, 0.35f);
    }

    void lockAndSleepPauseWhileUnlockAndWakeBringBackTheVisible()
    {
        Launch launch;
        launch.delegate().applicationDidFinishLaunching();
        const QList<FakePlayer *> players = launch.players();
        QVERIFY(players[0]->playing && players[1]->playing);
        SessionEvents &session = *launch.root->platform->sessionEvents;

        Q_EMIT session.screenLocked();
        QVERIFY(!players[0]->playing && !players[1]->playing);
        // The second display is covered while locked: unlocking leaves it paused.
        launch.fakes.wallpaperSurfaces->created[1]->setCovered(true);
        Q_EMIT session.screenUnlocked();
        QVERIFY(players[0]->playing);
        QVERIFY(!players[1]->playing);

        launch.fakes.wallpaperSurfaces->created[1]->setCovered(false);
        Q_EMIT session.screensSlept();
        QVERIFY(!players[0]->playing && !players[1]->playing);
        Q_EMIT session.screensWoke();
        QCOMPARE(players[0]->reattachCount, 1);
        QCOMPARE(players[1]->reattachCount, 1);
        QVERIFY(players[0]->playing && players[1]->playing);
    }

    void theFirstLaunchAsksAboutTheLoginItemOnce_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<LoginItemStatus>("before");
        QTest::addColumn<LoginItemStatus>("after");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("Launch at Login") << "Launch at Login" << LoginItemStatus::notRegistered
                                         << LoginItemStatus::enabled << QStringList{QStringLiteral("register")};
        QTest::newRow("Not Now removes an earlier registration")
            << "Not Now" << LoginItemStatus::enabled << LoginItemStatus::notRegistered
            << QStringList{QStringLiteral("unregister")};
        QTest::newRow("Not Now with nothing registered")
            << "Not Now" << LoginItemStatus::notRegistered << LoginItemStatus::notRegistered << QStringList();
    }
    void theFirstLaunchAsksAboutTheLoginItemOnce()
    {
        QFETCH(QString, answer);
        QFETCH(LoginItemStatus, before);
        QFETCH(LoginItemStatus, after);
        QFETCH(QStringList, calls);
        Launch launch({}, true);
        launch.fakes.loginItems->current = before;
        Answerer answerer(answer);
        answerer.arm(launch);
        launch.delegate().applicationDidFinishLaunching();

        QVERIFY(answerer.asked);
        QCOMPARE(answerer.text, QStringLiteral("Launch Orvella at Login?"));
        QCOMPARE(answerer.informative,
                 QStringLiteral("Orvella runs from the tray. Starting it automatically when you log in keeps your "
                                "wallpaper rotating without needing to open it manually. You can change this "
                                "anytime from the tray menu."));
        QCOMPARE(answerer.buttons.size(), 2);
        QVERIFY(answerer.buttons.contains(QStringLiteral("Launch at Login")));
        QVERIFY(answerer.buttons.contains(QStringLiteral("Not Now")));
        // Asked after the rotation and the breaks started, before what follows;
        // the flag was set before the question appeared.
        QVERIFY(answerer.rotationRunning);
        QVERIFY(answerer.breaksStarted);
        QVERIFY(!answerer.lockObserverBuilt);
        // The tray appears only once the question is answered.
        QVERIFY(!answerer.trayBuilt);
        QCOMPARE(answerer.flag, QVariant(true));
        QCOMPARE(launch.playing(), both("b.mp4"));

        QCOMPARE(launch.fakes.loginItems->calls, calls);
        QCOMPARE(launch.root->launchAtLogin->status(), after);
        QVERIFY(launch.delegate().screenLockObserver);
        QVERIFY(launch.delegate().menuBarController);
    }

    void laterLaunchesDoNotAsk()
    {
        Launch launch;
        Answerer answerer(QStringLiteral("Not Now"));
        answerer.arm(launch);
        launch.delegate().applicationDidFinishLaunching();
        QVERIFY(!answerer.asked);
        QVERIFY(launch.fakes.loginItems->calls.isEmpty());
    }

    void theUpdaterStartsItsScheduleFromConstruction()
    {
        Launch launch;
        UpdaterController &updates = *launch.delegate().updaterController;
        // This build's test root has no feed or key: nothing to check with.
        QVERIFY(updates.updater().nextCheckDue().isValid());
        QCoreApplication::processEvents();
        QVERIFY(!updates.canCheckForUpdates());
    }

    // Locked or asleep, nothing plays: not the next rotation step, not a
    // window that becomes visible, not a display plugged in meanwhile; waking
    // while still locked starts nothing either.
    void lockedOrAsleepNothingPlays()
    {
        Launch launch;
        launch.delegate().applicationDidFinishLaunching();
        const QList<FakePlayer *> players = launch.players();
        SessionEvents &session = *launch.root->platform->sessionEvents;

        Q_EMIT session.screenLocked();
        launch.root->configStore->update([](PlaylistConfig &c) { c.currentIndex = 1; });
        launch.root->rotationTrigger->forceTick();
        QCOMPARE(launch.playing(), both("b.mp4"));
        QVERIFY(!players[0]->playing && !players[1]->playing);
        launch.fakes.wallpaperSurfaces->created[0]->setCovered(true);
        launch.fakes.wallpaperSurfaces->created[0]->setCovered(false);
        QVERIFY(!players[0]->playing);
        launch.fakes.displays->setDisplays({FakeDisplays::make(QStringLiteral("11"), QRect(0, 0, 1920, 1080)),
                                            FakeDisplays::make(QStringLiteral("22"), QRect(1920, 0, 1280, 1024)),
                                            FakeDisplays::make(QStringLiteral("33"), QRect(3200, 0, 800, 600))});
        QCOMPARE(launch.players().size(), 3);
        QCOMPARE(launch.playing().value(QStringLiteral("33")), QStringLiteral("b.mp4"));
        QVERIFY(!launch.players()[2]->playing);

        Q_EMIT session.screensSlept();
        Q_EMIT session.screensWoke();
        QCOMPARE(players[0]->reattachCount, 1);
        for (const FakePlayer *player : launch.players())
            QVERIFY(!player->playing);

        Q_EMIT session.screenUnlocked();
        for (const FakePlayer *player : launch.players())
            QVERIFY(player->playing);
    }

    // A video far larger than its displays plays as it is at first, while a
    // copy covering the largest display (in device pixels) is made; the
    // playing video is left alone, and the next play of it takes the copy;
    // a copy that will not play gives way to the original.
    void oversizedVideoPlaysFromItsCopyNextTime()
    {
        Launch launch({}, false, [](FakeDisplays &displays, const QString &folder) {
            orvella::Display dense = FakeDisplays::make(QStringLiteral("22"), QRect(64, 0, 48, 27));
            dense.devicePixelRatio = 2.0;
            displays.setDisplays({FakeDisplays::make(QStringLiteral("11"), QRect(0, 0, 64, 36)), dense});
            QVERIFY(VideoFixtures::testPattern(folder + QStringLiteral("/big.mp4"), 320, 180, 1.0));
            QVERIFY(VideoFixtures::testPattern(folder + QStringLiteral("/small.mp4"), 64, 36, 1.0));
        });
        QSignalSpy finished(launch.root->displayCopyCache.get(), &DisplayCopyCache::copyFinished);
        launch.delegate().applicationDidFinishLaunching();
        QCOMPARE(launch.playing(), both("big.mp4"));

        QVERIFY(QTest::qWaitFor([&] { return !launch.root->displayCopyCache->isBusy(); }, 120000));
        QCOMPARE(finished.size(), 1);
        const QString copy = finished.first().at(1).toString();
        QCOMPARE(QFileInfo(copy).fileName(), DisplayCopyCache::entryName(launch.folder + QStringLiteral("/big.mp4"), QSize(96, 54)));
        QCOMPARE(launch.playing(), both("big.mp4"));
        QCOMPARE(launch.players().first()->loadCount, 1);

        // The rotation moves on and comes back.
        for (const qint64 index : {1, 0}) {
            launch.root->configStore->update([index](PlaylistConfig &c) { c.currentIndex = index; });
            launch.root->rotationTrigger->forceTick();
        }
        for (const FakePlayer *player : launch.players())
            QCOMPARE(player->path, copy);

        // A copy that will not play: the original takes over on that display,
        // looping as before, and the copy goes.
        const QString original = launch.folder + QStringLiteral("/big.mp4");
        FakePlayer *first = launch.players().first();
        const bool looping = first->loop;
        for (int attempt = 0; attempt <= WallpaperWindow::maxRecoveryAttempts; ++attempt)
            first->fail(QStringLiteral("broken"));
        QCOMPARE(first->path, original);
        QCOMPARE(first->loop, looping);
        QVERIFY(!QFile::exists(copy));

        // Nor is it made again: the next play of the video takes the original everywhere.
        for (const qint64 index : {1, 0}) {
            launch.root->configStore->update([index](PlaylistConfig &c) { c.currentIndex = index; });
            launch.root->rotationTrigger->forceTick();
        }
        QCOMPARE(launch.playing(), both("big.mp4"));
        for (const FakePlayer *player : launch.players())
            QCOMPARE(player->path, original);
        QVERIFY(QTest::qWaitFor([&] { return !launch.root->displayCopyCache->isBusy(); }, 120000));
        QCOMPARE(finished.size(), 1);
        QVERIFY(!QFile::exists(copy));
    }

    void deliveredUrlsReachTheAccountLaterInOrder()
    {
        Launch launch;
        AppDelegate &delegate = launch.delegate();
        delegate.applicationDidFinishLaunching();
        AuthManager &account = *launch.root->authManager;
        account.startSignIn();
        QCOMPARE(account.phase(), AuthPhase::waitingForBrowser);
        const QString state = QUrlQuery(launch.fakes.webBrowser->opened.last()).queryItemValue(QStringLiteral("state"));
        QVERIFY(!state.isEmpty());

        const QUrl stranger(QStringLiteral("orvella://auth/callback?code=x&state=not-ours"));
        const QUrl ours(QStringLiteral("orvella://auth/callback?code=c0de&state=") + state);
        delegate.openURLs({stranger, ours});
        // Handed on from later turns of the event loop, never from inside the delivery.
        QCOMPARE(account.phase(), AuthPhase::waitingForBrowser);
        QCoreApplication::processEvents();
        QCOMPARE(account.phase(), AuthPhase::exchanging);
        QVERIFY(!account.pending());

        // Nothing listens at the backend's address: the exchange fails at once.
        QTRY_COMPARE(account.phase(), AuthPhase::signedOut);
        QVERIFY(account.errorMessage());
    }
};

QTEST_MAIN(AppDelegateTest)
#include "tst_app_delegate.moc"
