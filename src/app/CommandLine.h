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
    QString error;     // a message for bad input; empty when the line was understood
    QList<QUrl> urls;  // orvella:// URLs handed to the application
    QString playFile;  // --play: a video to show on every display, nothing else
    QString playAppearance = QStringLiteral("system"); // --appearance with --play

    static CommandLine parse(const QStringList &arguments);
    static QString helpText();
    static QString versionText();
};

} // namespace orvella
