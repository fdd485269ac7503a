#include "app/OrvellaApp.h"

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/CompositionRoot.h"
#include "app/RemoteControl.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "platform/PlatformServices.h"
#include "platform/Trace.h"
#include "playback/WallpaperEngine.h"
#include "shell/UpdaterController.h"
#include "sync/WallpaperRestore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <cstdio>

namespace orvella {
namespace {

QStringList argumentList(int argc, char **argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list.append(QString::fromLocal8Bit(argv[i]));
    return list;
}

void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fputs(bytes.constData(), stream);
}

// SIGTERM and SIGINT end the event loop; what was built is then taken down in
// order by the caller's scope.
// `received` records it: a signal that ends a nested event loop (the
// first-launch question's) before the main one runs is not heard by that one.
// exit(), not quit(): quit() is ignored until the main loop runs.
void quitOn(TerminationSignals &termination, bool &received)
{
    QObject::connect(&termination, &TerminationSignals::received, qApp, [&received](int number) {
        trace(QStringLiteral("[OrvellaApp] signal %1: quitting").arg(number));
        received = true;
        QCoreApplication::exit(0);
    });
}

bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// The development entry point: one file, looping, on every display through
// the real engine, and nothing else of the application.
int playOnly(const QString &file, AppAppearance appearance, int argc, char **argv, const OrvellaApp::PlatformFactory &makePlatform)
{
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable()) {
        print(stderr, QStringLiteral("Cannot read the video %1\n").arg(file));
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvella"));
    QApplication::setOrganizationName(QStringLiteral("halvbrook"));
    QApplication::setQuitOnLastWindowClosed(false);
    TerminationSignals termination;
    bool terminated = false;
    quitOn(termination, terminated);
    const std::unique_ptr<PlatformServices> platform = makePlatform();

    const QString path = info.absoluteFilePath();
    WallpaperEngine engine(*platform->displays, *platform->playerFactory, *platform->wallpaperSurfaces,
                           *platform->systemAppearance, *platform->clock);
    engine.setWallpaperAppearanceMode(appearance);
    const auto playEverywhere = [&engine, path] {
        for (WallpaperWindow *window : engine.windows()) {
            if (window->currentURL().isEmpty()) {
                window->consecutiveFailureCount = 0;
                window->play(path, true, VideoRenderPattern::fill, 0);
            }
        }
    };
    engine.onScreensChanged = playEverywhere;
    playEverywhere();
    trace(QStringLiteral("[OrvellaApp] playing ") + path + QStringLiteral(" on ")
          + QString::number(engine.windows().size()) + QStringLiteral(" display(s)"));
    return app.exec();
}

} // namespace

int OrvellaApp::run(int argc, char **argv, const PlatformFactory &makePlatform)
{
    const QStringList arguments = argumentList(argc, argv);
    const CommandLine line = CommandLine::parse(arguments);
    if (!line.error.isEmpty()) {
        print(stderr, line.error + QLatin1Char('\n') + CommandLine::helpText());
        return 2;
    }
    if (line.showHelp) {
        print(stdout, CommandLine::helpText());
        return 0;
    }
    if (line.showVersion) {
        print(stdout, CommandLine::versionText());
        return 0;
    }

    if (line.restoreWallpaper) {
        if (!displayAvailable()) {
            print(stderr, QStringLiteral("Orvella needs the graphical desktop whose pictures it restores (DISPLAY is not set).\n"));
            return 3;
        }
        // No single-instance lock: a running Orvella does not stand in the way.
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Orvella"));
        QApplication::setOrganizationName(QStringLiteral("halvbrook"));
        const std::unique_ptr<PlatformServices> services = makePlatform();
        print(stdout, WallpaperRestore::run(*services).join(QLatin1Char('\n')) + QLatin1Char('\n'));
        return 0;
    }

    if (!line.playFile.isEmpty()) {
        if (!displayAvailable()) {
            print(stderr, QStringLiteral("Orvella needs a graphical desktop to play a video (DISPLAY is not set).\n"));
            return 3;
        }
        const AppAppearance appearance = enumFromRaw<AppAppearance>(line.playAppearance).value_or(AppAppearance::system);
        return playOnly(line.playFile, appearance, argc, argv, makePlatform);
    }

    auto instance = std::make_unique<SingleInstance>();
    if (!instance->claim()) {
        // Another Orvella runs: hand it our arguments (URLs, a control verb)
        // and pass on its answer; no display is needed for that.
        QCoreApplication app(argc, argv);
        const std::optional<InstanceReply> reply = instance->request(arguments.mid(1));
        if (!reply) {
            print(stderr, QStringLiteral("Orvella is already running but did not answer.\n"));
            return 1;
        }
        if (!reply->output.isEmpty())
            print(reply->exitCode == 0 ? stdout : stderr, reply->output + QLatin1Char('\n'));
        return reply->exitCode;
    }
    if (line.needsRunningInstance()) {
        print(stderr, QStringLiteral("Orvella is not running.\n"));
        return 1;
    }

    if (!displayAvailable()) {
        print(stderr, QStringLiteral(
            "Orvella needs a graphical desktop, and no display was found (DISPLAY is not set).\n"
            "Run it from a desktop session, or see it work without one with the demo: scripts/run --demo\n"));
        return 3;
    }

    // Set when an installed update asks for the new version to start.
    bool relaunch = false;
    QString executable;
    int status = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Orvella"));
        QApplication::setOrganizationName(QStringLiteral("halvbrook"));
        QApplication::setApplicationVersion(QStringLiteral(ORVELLA_VERSION));
        QApplication::setQuitOnLastWindowClosed(false);
        QGuiApplication::setDesktopFileName(QStringLiteral("orvella"));
        // Read now: once the package manager replaces the file, the running
        // process's own path reads as deleted.
        executable = QCoreApplication::applicationFilePath();
        TerminationSignals termination;
        bool terminated = false;
        quitOn(termination, terminated);

        CompositionRoot root(makePlatform(), CompositionRoot::Options::fromSettings());
        AppDelegate &delegate = *root.delegate;
        RemoteControl remote({delegate, *root.settingsWindowOpener, *root.settingsNavigator,
                              *root.breakReminderController, *root.platform->displays, *root.platform->clock});
        instance->setRequestHandler(&remote);
        instance->listen();
        QObject::connect(&delegate.updaterController->updater(), &Updater::relaunchRequested, &app, [&relaunch] {
            relaunch = true;
            QCoreApplication::quit();
        });
        delegate.applicationDidFinishLaunching();
        remote.launchFinished();
        if (line.control == CommandLine::Control::openSettings)
            remote.execute(line);
        else
            delegate.openURLs(line.urls);
        if (line.checkForUpdates)
            delegate.updaterController->checkForUpdates();

        status = (terminated || remote.quitRequested()) ? 0 : app.exec();
        instance->setRequestHandler(nullptr);
        trace(QStringLiteral("[OrvellaApp] quit"));
    }
    // Everything of this process is gone and the instance lock is released
    // before the new version starts and claims it.
    instance.reset();
    if (relaunch) {
        trace(QStringLiteral("[OrvellaApp] relaunching ") + executable);
        if (!QProcess::startDetached(executable, {}))
            print(stderr, QStringLiteral("Orvella was updated but could not start again: start it yourself.\n"));
    }
    return status;
}

} // namespace orvella
