#pragma once

#include "app/InstanceRequestHandler.h"

namespace orvella {

class AppDelegate;
class BreakReminderController;
class Clock;
class Displays;
class SettingsNavigator;
class WindowOpener;
struct CommandLine;

// Carries out what a later `orvella` process asks of the running one over
// the single-instance socket: the control verbs of the command line, and
// orvella:// URLs. A start without arguments opens the settings window, so
// the window stays reachable where the desktop has no tray.
class RemoteControl : public InstanceRequestHandler
{
public:
    struct Services
    {
        AppDelegate &delegate;
        WindowOpener &settingsOpener;
        SettingsNavigator &navigator;
        BreakReminderController &breaks;
        Displays &displays;
        Clock &clock;
    };

    explicit RemoteControl(Services services);

    // `arguments` without the program name.
    InstanceReply handleRequest(const QStringList &arguments) override;
    InstanceReply execute(const CommandLine &line);

    // Set once --quit was asked; the quit itself is queued on the event loop.
    bool quitRequested() const { return quitAsked; }

    // The launch is done: a settings window asked for meanwhile opens now.
    void launchFinished();

private:
    void showSettings();
    QString statusText() const;

    Services services;
    bool quitAsked = false;
    bool settingsPending = false;
};

} // namespace orvella
