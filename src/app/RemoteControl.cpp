/*
 * Turns the arguments a later process hands over into actions on the running application, and
 * returns a reply made of an exit code and text. handleRequest parses the arguments into a
 * CommandLine, and execute dispatches on its control verb. The verb may check for updates, open
 * URLs, show the settings window, step the video list, pause or reset breaks, report status or
 * quit. A settings window asked for before the launch has a window factory is held in a flag until
 * launchFinished opens it. The reply texts for next video, breaks and status describe the state
 * the services report after the action.
 */
#include "app/RemoteControl.h"

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/WindowOpener.h"
#include "breaks/BreakReminderController.h"
#include "breaks/UntilMorning.h"
#include "config/AppState.h"
#include "platform/Clock.h"
#include "platform/Displays.h"
#include "platform/Trace.h"
#include "playback/WallpaperEngine.h"
#include "settings/SettingsNavigator.h"
#include "shell/UpdaterController.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

namespace orvella {

RemoteControl::RemoteControl(Services remoteServices)
    : services(remoteServices)
{
}

InstanceReply RemoteControl::handleRequest(const QStringList &arguments)
{
    // CommandLine::parse expects a full argv with the program name first, and the sender strips
    // it, so a placeholder name is put back in front.
    const CommandLine line = CommandLine::parse(QStringList{QStringLiteral("orvella")} + arguments);
    // A parse error answers with exit code 2 and the parser's message, and nothing is executed.
    if (!line.error.isEmpty())
        return {2, line.error};
    return execute(line);
}

InstanceReply RemoteControl::execute(const CommandLine &line)
{
    using Control = CommandLine::Control;
    // The verb only: a URL may carry a sign-in code.
    trace(QStringLiteral("[RemoteControl] ") + CommandLine::controlName(line.control));
    switch (line.control) {
    case Control::none:
        if (line.checkForUpdates)
            services.delegate.updaterController->checkForUpdates();
        if (!line.urls.isEmpty())
            services.delegate.openURLs(line.urls);
        // Updates and URLs are handled independently of each other; only when neither was given
        // does the plain start go on to the settings window.
        if (line.checkForUpdates || !line.urls.isEmpty())
            return {};
        // A plain second start: the user looks for the window.
        showSettings();
        return {};
    case Control::openSettings:
        if (!line.settingsSection.isEmpty())
            services.navigator.setSelection(SidebarSections::fromName(line.settingsSection));
        showSettings();
        return {};
    case Control::nextVideo: {
        AppState &state = *services.delegate.state;
        // An empty video list still answers with exit code 0 and names the folder, so a script
        // does not treat it as a failure.
        if (state.videoFileNames().isEmpty())
            return {0, QCoreApplication::translate("RemoteControl", "No videos in %1").arg(state.folderPath())};
        state.nextVideo();
        return {0, QCoreApplication::translate("RemoteControl", "Now playing %1")
                       .arg(state.videoFileNames().value(state.currentVideoIndex()))};
    }
    case Control::pauseBreaks: {
        // Until-morning is measured from the local time now; otherwise minutes become seconds, so
        // a 15-minute pause gives 900, and a missing count gives 0.
        const double seconds = line.pauseUntilMorning ? secondsUntilMorning(services.clock.now().toLocalTime())
                                                      : line.pauseMinutes.value_or(0) * 60.0;
        services.breaks.pause(seconds);
        return {0, services.breaks.statusText()};
    }
    case Control::resetBreaks:
        services.breaks.reset();
        return {0, services.breaks.statusText()};
    case Control::status:
        return {0, statusText()};
    case Control::quit:
        quitAsked = true;
        // After the answer has gone out. exit(), not quit(): quit() is ignored
        // until the main loop runs, and this may come during the launch.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        return {};
    }
    return {};
}

void RemoteControl::showSettings()
{
    // Before the launch has installed the window (the first-launch question
    // may still be open), the window opens as soon as it can.
    if (!services.settingsOpener.hasWindowFactory()) {
        settingsPending = true;
        return;
    }
    services.settingsOpener.show();
}

void RemoteControl::launchFinished()
{
    // std::exchange clears the flag as it reads it, so the pending window opens once even if
    // launchFinished is called again.
    if (!std::exchange(settingsPending, false))
        return;
    services.settingsOpener.show();
}

QString RemoteControl::statusText() const
{
    QStringList lines;
    const DisplayList displays = services.displays.displays();
    for (const WallpaperWindow *window : services.delegate.wallpaperEngine->windows()) {
        // The screen ID stands in for the name when no display matches; with several matches the
        // last one wins.
        QString name = window->screenID;
        for (const Display &display : displays) {
            if (display.key == window->screenID)
                name = display.name;
        }
        const QString video = window->currentURL().isEmpty()
            ? QCoreApplication::translate("RemoteControl", "(no video)")
            : window->currentURL();
        lines.append(QCoreApplication::translate("RemoteControl", "Display %1 [%2]: %3")
                         .arg(name, window->screenID, video));
    }
    // The breaks line is appended in either case, so the status text always has at least two
    // lines.
    if (lines.isEmpty())
        lines.append(QCoreApplication::translate("RemoteControl", "No displays."));
    lines.append(QCoreApplication::translate("RemoteControl", "Breaks: %1").arg(services.breaks.statusText()));
    return lines.join(QLatin1Char('\n'));
}

} // namespace orvella
