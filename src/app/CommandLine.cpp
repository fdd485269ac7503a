#include "app/CommandLine.h"

#include "config/Enumerations.h"

#include <QCoreApplication>

namespace orvella {

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            line.showHelp = true;
        } else if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            line.showVersion = true;
        } else if (argument == checkForUpdatesOption()) {
            line.checkForUpdates = true;
        } else if (argument == QLatin1String("--play") || argument.startsWith(QLatin1String("--play="))) {
            if (argument.size() > 6)
                line.playFile = argument.mid(7);
            else if (i + 1 < arguments.size())
                line.playFile = arguments.at(++i);
            if (line.playFile.isEmpty())
                line.error = QCoreApplication::translate("CommandLine", "Missing video file after --play");
        } else if (argument == QLatin1String("--restore-wallpaper")) {
            line.restoreWallpaper = true;
        } else if (argument == QLatin1String("--appearance") && i + 1 < arguments.size()) {
            line.playAppearance = arguments.at(++i);
            if (!enumFromRaw<AppAppearance>(line.playAppearance))
                line.error = QCoreApplication::translate("CommandLine", "Unknown appearance: %1").arg(line.playAppearance);
        } else if (argument.startsWith(QLatin1Char('-'))) {
            line.error = QCoreApplication::translate("CommandLine", "Unknown option: %1").arg(argument);
        } else {
            // Anything else is a URL from the desktop (the orvella scheme);
            // what it means is decided by the account code, not here.
            const QUrl url(argument, QUrl::StrictMode);
            if (!url.isValid() || url.scheme().isEmpty())
                line.error = QCoreApplication::translate("CommandLine", "Not a URL: %1").arg(argument);
            else
                line.urls.append(url);
        }
    }
    return line;
}

QString CommandLine::helpText()
{
    return QCoreApplication::translate("CommandLine",
        "Usage: orvella [options] [orvella://URL ...]\n"
        "\n"
        "Orvella plays looping videos from ~/LiveWallpapers as the desktop wallpaper.\n"
        "It runs from the system tray; a second start hands its URLs to the running one.\n"
        "\n"
        "Options:\n"
        "  -h, --help       Show this help and exit.\n"
        "  -v, --version    Show the version and exit.\n"
        "  --check-for-updates\n"
        "                   Check for a newer version now and show the result\n"
        "                   (in the running Orvella, or in a new one).\n"
        "  --play FILE      Play FILE in a loop as the wallpaper of every display,\n"
        "                   without the rest of Orvella (to try a video).\n"
        "  --appearance light|dark|system\n"
        "                   The wallpaper appearance for --play (dark dims the video).\n"
        "  --restore-wallpaper\n"
        "                   Put back your own desktop pictures and lock screen\n"
        "                   picture, print what was restored and exit. Works\n"
        "                   whether or not Orvella is running.\n"
        "\n"
        "Environment:\n"
        "  ORVELLA_TRACE=1  Write diagnostic trace lines to standard error.\n");
}

QString CommandLine::versionText()
{
    return QStringLiteral("Orvella %1 (%2)\n").arg(QStringLiteral(ORVELLA_VERSION), QStringLiteral(ORVELLA_BUILD));
}

} // namespace orvella
