#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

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

    static CommandLine parse(const QStringList &arguments);
    static QString helpText();
    static QString versionText();

    // The option a second process hands to the running one.
    static QString checkForUpdatesOption() { return QStringLiteral("--check-for-updates"); }
};

} // namespace orvella
