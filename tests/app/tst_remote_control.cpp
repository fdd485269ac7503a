/*
 * Exercises the handling of requests that a later process passes to the running application, by
 * calling RemoteControl::handleRequest directly on the fully wired application built on fakes.
 * Each test checks the reply's exit code and output text, then looks at the settings window, the
 * saved playlist or the break controller. A request made before finishLaunch is held back: a
 * settings request made at that point opens the window only once the launch has finished.
 */
#include "app/AppDelegate.h"
#include "app/CompositionRoot.h"
#include "app/RemoteControl.h"
#include "app/WindowOpener.h"
#include "breaks/BreakReminderController.h"
#include "config/ConfigStore.h"
#include "fakes/FakePlatform.h"
#include "playback/WallpaperEngine.h"
#include "settings/ContentView.h"
#include "settings/SettingsNavigator.h"
#include "settings/SettingsWindow.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace orvella;

namespace {

// The application on fakes with its command-line control, before or after
// the launch. The clock starts at 07:00 local time.
struct Remote
{
    FakePlatform fakes;
    std::unique_ptr<CompositionRoot> root;
    // Declared after root, so it is destroyed first, while the objects it holds references to
    // still exist.
    std::unique_ptr<RemoteControl> remote;
    QString folder;

    // Passing false for launch leaves the application built but not launched, for testing requests
    // that arrive during the launch. The 07:00 start makes an until-morning pause last 3600 s.
    explicit Remote(int videos = 3, bool launch = true)
    {
        fakes.clock->set(QDateTime(QDate(2025, 3, 3), QTime(7, 0), Qt::LocalTime));
        fakes.userDefaults->setValue(QStringLiteral("hasRequestedLoginItem"), true);
        // No launch heartbeat: a call still waiting when the objects go would leak its frame.
        fakes.userDefaults->setValue(QStringLiteral("shareUsageStats"), false);
        fakes.displays->setDisplays({FakeDisplays::make(QStringLiteral("11"), QRect(0, 0, 1920, 1080))});
        folder = fakes.paths->homeDir() + QStringLiteral("/LiveWallpapers");
        QDir().mkpath(folder);
        for (int i = 0; i < videos; ++i) {
            QFile file(folder + QStringLiteral("/v%1.mp4").arg(i));
            file.open(QIODevice::WriteOnly);
        }
        ConfigStore(fakes.paths->appDataDir()).update([&](PlaylistConfig &c) {
            c.folderPath = folder;
            c.lastAdvanced = fakes.clock->now().toUTC();
        });
        CompositionRoot::Options options;
        options.api.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        options.webSiteBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        FakePlatform &f = fakes;
        root = std::make_unique<CompositionRoot>(f.take(), options);
        // The services are references to the root's own objects, including the platform's fake
        // displays and clock.
        remote = std::make_unique<RemoteControl>(RemoteControl::Services{
            *root->delegate, *root->settingsWindowOpener, *root->settingsNavigator, *root->breakReminderController,
            *root->platform->displays, *root->platform->clock});
        if (launch)
            finishLaunch();
    }

    // The delegate launches first. Only then is the remote control told, and at that point it
    // carries out any request that was waiting.
    void finishLaunch()
    {
        root->delegate->applicationDidFinishLaunching();
        remote->launchFinished();
    }

    InstanceReply ask(const QStringList &arguments) { return remote->handleRequest(arguments); }
    // Returns nullptr until the settings have been opened, or if the opened window is not a
    // SettingsWindow.
    SettingsWindow *window() const { return qobject_cast<SettingsWindow *>(root->settingsWindowOpener->window()); }
};

} // namespace

// What a later `orvella` process gets the running one to do.
class RemoteControlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openSettingsAtASection_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("section");
        // A named section opens the window at that section. Both "--open-settings" alone and an
        // empty argument list open the playlist section, so a plain second start also brings up
        // the settings.
        QTest::newRow("a section") << QStringList{QStringLiteral("--open-settings"), QStringLiteral("displays")}
                                   << int(SidebarSection::displays);
        QTest::newRow("where it was") << QStringList{QStringLiteral("--open-settings")} << int(SidebarSection::playlist);
        QTest::newRow("a plain second start") << QStringList{} << int(SidebarSection::playlist);
    }
    void openSettingsAtASection()
    {
        QFETCH(QStringList, arguments);
        Remote app;
        const InstanceReply reply = app.ask(arguments);
        QCOMPARE(reply.exitCode, 0);
        QVERIFY(app.window() && app.window()->isVisible());
        QTEST(int(app.window()->contentView()->currentSection()), "section");
    }

    void settingsAskedForDuringTheLaunchOpenAfterIt()
    {
        Remote app(3, false);
        // The request is answered with 0 even though no window exists yet.
        QCOMPARE(app.ask({QStringLiteral("--open-settings"), QStringLiteral("about")}).exitCode, 0);
        QVERIFY(!app.window());
        app.finishLaunch();
        QVERIFY(app.window() && app.window()->isVisible());
        QCOMPARE(app.window()->contentView()->currentSection(), SidebarSection::about);
    }

    void nextVideo_data()
    {
        QTest::addColumn<int>("videos");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("index");
        // Starting at index 0, the next video is v1.mp4 at index 1. With no videos, %1 is replaced
        // by the folder path and the index stays 0.
        QTest::newRow("three videos") << 3 << QStringLiteral("Now playing v1.mp4") << 1;
        QTest::newRow("no videos") << 0 << QStringLiteral("No videos in %1") << 0;
    }
    void nextVideo()
    {
        QFETCH(int, videos);
        QFETCH(QString, output);
        Remote app(videos);
        const InstanceReply reply = app.ask({QStringLiteral("--next-video")});
        QCOMPARE(reply.exitCode, 0);
        QCOMPARE(reply.output, output.arg(app.folder));
        QTEST(int(app.root->configStore->load().currentIndex), "index");
    }

    void breaks_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("pausedSeconds"); // -1: not paused
        QTest::addColumn<QString>("output");
        QTest::newRow("30 minutes") << QStringList{QStringLiteral("--pause-breaks"), QStringLiteral("30")} << 1800
                                    << QStringLiteral("Paused for 30m 0s");
        // The clock is at 07:00, so until morning is 3600 s, reported as 60m 0s. Reset leaves no
        // pause, and its output shows the fresh five-minute countdown.
        QTest::newRow("until morning at 07:00") << QStringList{QStringLiteral("--pause-breaks=until-morning")} << 3600
                                                << QStringLiteral("Paused for 60m 0s");
        QTest::newRow("reset") << QStringList{QStringLiteral("--reset-breaks")} << -1
                               << QStringLiteral("Next break in 5m 0s");
    }
    void breaks()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, pausedSeconds);
        Remote app;
        const InstanceReply reply = app.ask(arguments);
        QCOMPARE(reply.exitCode, 0);
        QTEST(reply.output, "output");
        const auto paused = app.root->breakReminderController->pausedUntilTime();
        // A value of -1 marks rows that must leave no pause at all.
        if (pausedSeconds < 0)
            QVERIFY(!paused);
        else
            QCOMPARE(paused, std::optional(app.fakes.clock->now().addSecs(pausedSeconds)));
    }

    void statusNamesEachDisplaysVideoAndTheBreaks()
    {
        Remote app;
        const InstanceReply reply = app.ask({QStringLiteral("--status")});
        QCOMPARE(reply.exitCode, 0);
        // The reply has exactly two lines: one per display (there is one here), giving its id in
        // brackets and its current video v0.mp4, followed by the break status.
        const QStringList lines = reply.output.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(0).startsWith(QStringLiteral("Display ")), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(0).contains(QStringLiteral("[11]: ") + app.folder + QStringLiteral("/v0.mp4")), qPrintable(lines.at(0)));
        QCOMPARE(lines.at(1), QStringLiteral("Breaks: Next break in 5m 0s"));
    }

    void badArgumentsAreRefused()
    {
        Remote app;
        const InstanceReply reply = app.ask({QStringLiteral("--pause-breaks"), QStringLiteral("lunch")});
        // An unrecognised pause length is refused with exit code 2 and a usage message, and it
        // leaves the break controller untouched.
        QCOMPARE(reply.exitCode, 2);
        QVERIFY(reply.output.contains(QStringLiteral("--pause-breaks needs")));
        QVERIFY(!app.root->breakReminderController->pausedUntilTime());
    }

    void quitAnswersThenEndsTheEventLoop()
    {
        Remote app;
        // The request is made from a zero timer so that it is handled while exec runs. The reply
        // comes back with 0 before the loop ends, exec then returns 0, and quitRequested reports
        // the request.
        QTimer::singleShot(0, [&app] { QCOMPARE(app.ask({QStringLiteral("--quit")}).exitCode, 0); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(app.remote->quitRequested());
    }
};

QTEST_MAIN(RemoteControlTest)
#include "tst_remote_control.moc"
