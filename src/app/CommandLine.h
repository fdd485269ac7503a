#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace orvella {

// What the user or the system asked of this process.
struct CommandLine
{
    bool showHelp = false;
    bool showVersion = false;
    bool checkForUpdates = false; // --check-for-updates: a check with its dialogs, now
    QString error;     // a message for bad input; empty when the line was understood
    QList<QUrl> urls;  // orvella:// URLs handed to the application
    QString playFile;  // --play: a video to show on every display, nothing else
    QString playAppearance = QStringLiteral("system"); // --appearance with --play
    bool restoreWallpaper = false; // --restore-wallpaper: put the user's own pictures back, then exit

    // Control of the running instance through the single-instance socket;
    // one verb per call.
    enum class Control { none, openSettings, nextVideo, pauseBreaks, resetBreaks, status, quit };
    Control control = Control::none;
    QString settingsSection;           // --open-settings SECTION (a raw section name); empty: as it was
    std::optional<double> pauseMinutes; // --pause-breaks MINUTES; empty with until-morning
    bool pauseUntilMorning = false;     // --pause-breaks until-morning

    // Whether this line only makes sense with Orvella already running.
    bool needsRunningInstance() const { return control != Control::none && control != Control::openSettings; }

    static CommandLine parse(const QStringList &arguments);
    // The verb an argument names ("--status", "--pause-breaks=30", ...), if any.
    static std::optional<Control> controlVerb(const QString &argument);
    // "--status", ...; "hand-over" for none.
    static QString controlName(Control control);
    static QString helpText();
    static QString versionText();

    // The option a second process hands to the running one.
    static QString checkForUpdatesOption() { return QStringLiteral("--check-for-updates"); }
};

} // namespace orvella
