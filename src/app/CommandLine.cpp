/*
 * Turns the process arguments into a CommandLine value. It covers flags for help, version, the
 * update check and wallpaper restore; a file to play with its appearance; at most one control verb
 * with its value; and any desktop URLs. Parsing never stops early: each problem writes line.error,
 * and a later problem replaces an earlier one. A final check rejects a control verb mixed with
 * URLs or a played file. The help, version and control-name texts are built here too.
 */
#include "app/CommandLine.h"

#include "config/Enumerations.h"
#include "settings/SidebarSection.h"

#include <QCoreApplication>

namespace orvella {
namespace {

// The longest pause a script may ask for: a week.
constexpr double maxPauseMinutes = 7 * 24 * 60;

QString sectionNames()
{
    QStringList names;
    // Every section's raw name, joined for the unknown-section message.
    for (const SidebarSection section : SidebarSections::allCases())
        names.append(SidebarSections::rawValue(section));
    return names.join(QStringLiteral(", "));
}

// The value of `--name=value` or of the argument after `--name`, if it does
// not look like an option; `index` moves past a consumed argument.
std::optional<QString> optionValue(const QStringList &arguments, qsizetype &index, const QString &name,
                                   bool optional)
{
    // Example: "--pause-breaks=30" yields "30" and leaves index alone; "--pause-breaks 30" yields
    // "30" and moves index onto it.
    const QString &argument = arguments.at(index);
    if (argument.startsWith(name + QLatin1Char('=')))
        return argument.mid(name.size() + 1);
    if (index + 1 >= arguments.size())
        return std::nullopt;
    const QString &next = arguments.at(index + 1);
    // An optional value is never an option nor a URL.
    if (next.startsWith(QLatin1Char('-')) || (optional && next.contains(QLatin1Char(':'))))
        return std::nullopt;
    ++index;
    return next;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    // Starts at 1 to skip the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            line.showHelp = true;
        } else if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            line.showVersion = true;
        } else if (argument == checkForUpdatesOption()) {
            line.checkForUpdates = true;
        } else if (argument == QLatin1String("--play") || argument.startsWith(QLatin1String("--play="))) {
            // "--play" is six characters, so a longer argument is "--play=…", and mid(7) drops
            // "--play=": "--play=a.mp4" gives "a.mp4". Without "=", the next argument is taken,
            // whatever it looks like.
            if (argument.size() > 6)
                line.playFile = argument.mid(7);
            else if (i + 1 < arguments.size())
                line.playFile = arguments.at(++i);
            // Both "--play=" and a trailing "--play" leave the file empty.
            if (line.playFile.isEmpty())
                line.error = QCoreApplication::translate("CommandLine", "Missing video file after --play");
        } else if (argument == QLatin1String("--restore-wallpaper")) {
            line.restoreWallpaper = true;
        } else if (argument == QLatin1String("--appearance") && i + 1 < arguments.size()) {
            line.playAppearance = arguments.at(++i);
            if (!enumFromRaw<AppAppearance>(line.playAppearance))
                line.error = QCoreApplication::translate("CommandLine", "Unknown appearance: %1").arg(line.playAppearance);
        } else if (const std::optional<Control> verb = controlVerb(argument)) {
            // Repeating the same verb is accepted. A second, different verb sets the error and
            // skips its value handling.
            if (line.control != Control::none && line.control != *verb) {
                line.error = QCoreApplication::translate("CommandLine", "Give only one of --open-settings, "
                                                                        "--next-video, --pause-breaks, --reset-breaks, "
                                                                        "--status and --quit at a time");
                // Its value is not consumed. In "--next-video --pause-breaks 30", the "30" is then
                // parsed on its own and replaces the error with "Not a URL: 30".
                continue;
            }
            line.control = *verb;
            if (*verb == Control::openSettings) {
                const std::optional<QString> section = optionValue(arguments, i, QStringLiteral("--open-settings"), true);
                // When no section is given, settingsSection is left untouched.
                if (section) {
                    if (const auto found = SidebarSections::fromName(*section))
                        line.settingsSection = SidebarSections::rawValue(*found);
                    else
                        line.error = QCoreApplication::translate("CommandLine", "Unknown settings section: %1 (one of %2)")
                                         .arg(*section, sectionNames());
                }
            } else if (*verb == Control::pauseBreaks) {
                const std::optional<QString> value = optionValue(arguments, i, QStringLiteral("--pause-breaks"), false);
                bool isNumber = false;
                const double minutes = value ? value->toDouble(&isNumber) : 0;
                // "until-morning", in any letter case, is checked first. Otherwise the value must
                // be a number in (0, 10080]: 30 passes, while 0, 20000 and a missing value set the
                // error.
                if (value && value->compare(QLatin1String("until-morning"), Qt::CaseInsensitive) == 0) {
                    line.pauseUntilMorning = true;
                } else if (isNumber && minutes > 0 && minutes <= maxPauseMinutes) {
                    line.pauseMinutes = minutes;
                } else {
                    line.error = QCoreApplication::translate(
                        "CommandLine", "--pause-breaks needs a number of minutes (up to %1) or until-morning")
                                     .arg(maxPauseMinutes);
                }
            } else if (argument.contains(QLatin1Char('='))) {
                line.error = QCoreApplication::translate("CommandLine", "%1 takes no value").arg(argument.section(QLatin1Char('='), 0, 0));
            }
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
    // Checked only when there is no earlier error, so an earlier message is not replaced by this
    // one.
    if (line.error.isEmpty() && line.control != Control::none && (!line.urls.isEmpty() || !line.playFile.isEmpty()))
        line.error = QCoreApplication::translate("CommandLine", "A control option cannot be combined with URLs or --play");
    return line;
}

std::optional<CommandLine::Control> CommandLine::controlVerb(const QString &argument)
{
    // Only the text before any "=" names the verb, so "--pause-breaks=30" still matches.
    const QString name = argument.section(QLatin1Char('='), 0, 0);
    if (name == QLatin1String("--open-settings"))
        return Control::openSettings;
    if (name == QLatin1String("--next-video"))
        return Control::nextVideo;
    if (name == QLatin1String("--pause-breaks"))
        return Control::pauseBreaks;
    if (name == QLatin1String("--reset-breaks"))
        return Control::resetBreaks;
    if (name == QLatin1String("--status"))
        return Control::status;
    if (name == QLatin1String("--quit"))
        return Control::quit;
    return std::nullopt;
}

QString CommandLine::controlName(Control control)
{
    switch (control) {
    // No control verb means the arguments are only handed over, as the help text describes for a
    // second start.
    case Control::none: return QStringLiteral("hand-over");
    case Control::openSettings: return QStringLiteral("--open-settings");
    case Control::nextVideo: return QStringLiteral("--next-video");
    case Control::pauseBreaks: return QStringLiteral("--pause-breaks");
    case Control::resetBreaks: return QStringLiteral("--reset-breaks");
    case Control::status: return QStringLiteral("--status");
    case Control::quit: return QStringLiteral("--quit");
    }
    // Reached only for a value outside the enum.
    return {};
}

QString CommandLine::helpText()
{
    // One translatable string, so its option list has to be kept in step with parse and
    // controlVerb.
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
        "Control of the running Orvella:\n"
        "  --open-settings [SECTION]\n"
        "                   Open the settings window, at SECTION if given (playlist,\n"
        "                   library, displays, breakReminder, profile, support,\n"
        "                   advanced, about). Starts Orvella if it is not running.\n"
        "  --next-video     Switch the default playlist to its next video.\n"
        "  --pause-breaks MINUTES|until-morning\n"
        "                   Pause the break reminders for MINUTES, or until 08:00.\n"
        "  --reset-breaks   Start counting toward both breaks from zero again.\n"
        "  --status         Print the video of each display and the break status.\n"
        "  --quit           Quit the running Orvella.\n"
        "  These fail with exit status 1 when Orvella is not running\n"
        "  (except --open-settings).\n"
        "\n"
        "Environment:\n"
        "  ORVELLA_TRACE=1  Write diagnostic trace lines to standard error.\n");
}

QString CommandLine::versionText()
{
    // Version and build come from the ORVELLA_VERSION and ORVELLA_BUILD compile-time macros.
    return QStringLiteral("Orvella %1 (%2)\n").arg(QStringLiteral(ORVELLA_VERSION), QStringLiteral(ORVELLA_BUILD));
}

} // namespace orvella
