/*
 * Table-driven tests of CommandLine::parse, run without a GUI. Each *_data slot fills rows of
 * arguments and expected fields, and the matching slot prepends a program name before parsing, the
 * way argv carries one. The cases cover help, version and URL arguments, --play with its
 * appearance option, and the verbs that control a running instance. A last check asserts that the
 * help text names each verb with its argument synopsis.
 */
#include "app/CommandLine.h"

#include <QtTest>

using namespace orvella;

class CommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        QTest::addColumn<int>("urls");
        QTest::addColumn<bool>("error");
        QTest::newRow("nothing") << QStringList{} << false << false << 0 << false;
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << true << false << 0 << false;
        QTest::newRow("version") << QStringList{QStringLiteral("-v")} << false << true << 0 << false;
        QTest::newRow("url") << QStringList{QStringLiteral("orvella://auth/callback?code=1")} << false << false << 1 << false;
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << false << false << 0 << true;
        QTest::newRow("not a url") << QStringList{QStringLiteral("hello")} << false << false << 0 << true;
        // This row expects no other flag and no error; parse() checks restoreWallpaper separately
        // against the argument list.
        QTest::newRow("restore") << QStringList{QStringLiteral("--restore-wallpaper")} << false << false << 0 << false;
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        // Every row omits the program name, so it is added here as the first element.
        arguments.prepend(QStringLiteral("orvella"));
        const CommandLine line = CommandLine::parse(arguments);
        QTEST(line.showHelp, "help");
        QTEST(line.showVersion, "version");
        // size() returns qsizetype but the column is int, and QTEST needs both sides to have the
        // same type.
        QTEST(int(line.urls.size()), "urls");
        // Only the presence of a message is tested, never its wording, so messages can be reworded
        // freely.
        QTEST(!line.error.isEmpty(), "error");
        // This is computed after the prepend, but the program name can never equal the flag, so
        // the expectation stays correct.
        QCOMPARE(line.restoreWallpaper, arguments.contains(QStringLiteral("--restore-wallpaper")));
    }

    // --check-for-updates is an ordinary option that may sit next to a URL without causing an
    // error, and it defaults to false.
    void checkForUpdatesIsAnOptionBesideUrls()
    {
        const CommandLine line = CommandLine::parse(
            {QStringLiteral("orvella"), QStringLiteral("--check-for-updates"), QStringLiteral("orvella://auth/callback")});
        QVERIFY(line.checkForUpdates);
        QCOMPARE(line.urls.size(), 1);
        QVERIFY(line.error.isEmpty());
        QVERIFY(!CommandLine::parse({QStringLiteral("orvella")}).checkForUpdates);
    }

    // The value after --play is taken literally, even when it looks like an option such as --help;
    // a missing or empty value is an error that leaves playFile empty.
    void play_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("error");
        QTest::newRow("separate argument") << QStringList{QStringLiteral("--play"), QStringLiteral("clip.mp4")}
                                           << QStringLiteral("clip.mp4") << false;
        QTest::newRow("with equals") << QStringList{QStringLiteral("--play=/v/a b.mov")} << QStringLiteral("/v/a b.mov")
                                     << false;
        // play() also asserts showHelp is false here, which proves "--help" was consumed as the
        // file name.
        QTest::newRow("a file that looks like an option") << QStringList{QStringLiteral("--play"), QStringLiteral("--help")}
                                                          << QStringLiteral("--help") << false;
        QTest::newRow("missing file") << QStringList{QStringLiteral("--play")} << QString() << true;
        QTest::newRow("empty file") << QStringList{QStringLiteral("--play=")} << QString() << true;
        QTest::newRow("dark") << QStringList{QStringLiteral("--play"), QStringLiteral("a.mp4"), QStringLiteral("--appearance"),
                                             QStringLiteral("dark")}
                              << QStringLiteral("a.mp4") << false;
        // "dark" is an accepted --appearance value, while "dim" is an error even though the file
        // itself is still parsed.
        QTest::newRow("unknown appearance") << QStringList{QStringLiteral("--play"), QStringLiteral("a.mp4"),
                                                           QStringLiteral("--appearance"), QStringLiteral("dim")}
                                            << QStringLiteral("a.mp4") << true;
    }
    void play()
    {
        QFETCH(QStringList, arguments);
        arguments.prepend(QStringLiteral("orvella"));
        const CommandLine line = CommandLine::parse(arguments);
        QTEST(line.playFile, "file");
        QTEST(!line.error.isEmpty(), "error");
        // None of the --play rows may set help or collect URLs.
        QVERIFY(!line.showHelp);
        QVERIFY(line.urls.isEmpty());
    }

    // The verbs that control a running Orvella; a bad value is an error, not a guess.
    void control_data()
    {
        using Control = CommandLine::Control;
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("section");
        QTest::addColumn<double>("pauseMinutes"); // 0: none
        QTest::addColumn<bool>("untilMorning");
        QTest::addColumn<bool>("error");
        // The --open-settings rows expect false and every other verb expects true, because opening
        // settings can start the program itself.
        QTest::addColumn<bool>("needsInstance");
        // control is stored as an int because the column is int; section is widened from Latin-1
        // so an empty literal becomes an empty QString.
        const auto row = [](const char *name, QStringList args, Control control, const char *section, double minutes,
                            bool morning, bool error, bool instance) {
            QTest::newRow(name) << args << int(control) << QString::fromLatin1(section) << minutes << morning << error
                                << instance;
        };
        row("open settings", {QStringLiteral("--open-settings")}, Control::openSettings, "", 0, false, false, false);
        row("open settings at a section", {QStringLiteral("--open-settings"), QStringLiteral("displays")},
            Control::openSettings, "displays", 0, false, false, false);
        // Dashed section names are folded to camelCase, so "break-reminder" becomes
        // "breakReminder".
        row("section with equals and dashes", {QStringLiteral("--open-settings=break-reminder")},
            Control::openSettings, "breakReminder", 0, false, false, false);
        // Section names are matched case-insensitively and reported in lower case.
        row("section in capitals", {QStringLiteral("--open-settings"), QStringLiteral("ABOUT")},
            Control::openSettings, "about", 0, false, false, false);
        row("unknown section", {QStringLiteral("--open-settings"), QStringLiteral("colours")},
            Control::openSettings, "", 0, false, true, false);
        // A URL is not taken as a section, and combining it with the verb is an error.
        row("a URL after it is no section",
            {QStringLiteral("--open-settings"), QStringLiteral("orvella://auth/callback")}, Control::openSettings, "",
            0, false, true, false);
        row("next video", {QStringLiteral("--next-video")}, Control::nextVideo, "", 0, false, false, true);
        row("pause minutes", {QStringLiteral("--pause-breaks"), QStringLiteral("30")}, Control::pauseBreaks, "", 30,
            false, false, true);
        // Fractional minutes are accepted as given, so 1.5 stays 1.5.
        row("pause fractional minutes", {QStringLiteral("--pause-breaks=1.5")}, Control::pauseBreaks, "", 1.5, false,
            false, true);
        row("pause until morning", {QStringLiteral("--pause-breaks"), QStringLiteral("until-morning")},
            Control::pauseBreaks, "", 0, true, false, true);
        // A missing, zero, negative, non-numeric or oversized value is rejected, yet control is
        // still set to pauseBreaks.
        row("pause without value", {QStringLiteral("--pause-breaks")}, Control::pauseBreaks, "", 0, false, true, true);
        row("pause zero", {QStringLiteral("--pause-breaks"), QStringLiteral("0")}, Control::pauseBreaks, "", 0, false,
            true, true);
        row("pause negative", {QStringLiteral("--pause-breaks=-5")}, Control::pauseBreaks, "", 0, false, true, true);
        row("pause words", {QStringLiteral("--pause-breaks"), QStringLiteral("lunch")}, Control::pauseBreaks, "", 0,
            false, true, true);
        // 20000 minutes exceeds one week, which is 7 × 24 × 60 = 10080 minutes.
        row("pause longer than a week", {QStringLiteral("--pause-breaks"), QStringLiteral("20000")},
            Control::pauseBreaks, "", 0, false, true, true);
        row("reset", {QStringLiteral("--reset-breaks")}, Control::resetBreaks, "", 0, false, false, true);
        row("status", {QStringLiteral("--status")}, Control::status, "", 0, false, false, true);
        row("quit", {QStringLiteral("--quit")}, Control::quit, "", 0, false, false, true);
        // A verb that takes no value rejects "=now" rather than ignoring it.
        row("a value where none is taken", {QStringLiteral("--status=now")}, Control::status, "", 0, false, true, true);
        // With two verbs the first one is recorded as control, but the line is still an error.
        row("two verbs", {QStringLiteral("--status"), QStringLiteral("--quit")}, Control::status, "", 0, false, true,
            true);
        row("a verb and a URL", {QStringLiteral("--next-video"), QStringLiteral("orvella://auth/callback")},
            Control::nextVideo, "", 0, false, true, true);
    }
    void control()
    {
        QFETCH(QStringList, arguments);
        arguments.prepend(QStringLiteral("orvella"));
        const CommandLine line = CommandLine::parse(arguments);
        QTEST(int(line.control), "control");
        QTEST(!line.error.isEmpty(), "error");
        QTEST(line.needsRunningInstance(), "needsInstance");
        // Error rows carry placeholder section and minute values, so only control, error and
        // needsInstance are compared for them.
        QFETCH(bool, error);
        if (error)
            return;
        QTEST(line.settingsSection, "section");
        // pauseMinutes is optional; value_or(0) maps an absent value to the column's 0, which
        // means none.
        QTEST(line.pauseMinutes.value_or(0), "pauseMinutes");
        QTEST(line.pauseUntilMorning, "untilMorning");
    }

    // QVERIFY2 prints the verb that is missing from the help text.
    void helpNamesEveryVerb()
    {
        const QString help = CommandLine::helpText();
        for (const char *verb : {"--open-settings [SECTION]", "--next-video", "--pause-breaks MINUTES|until-morning",
                                 "--reset-breaks", "--status", "--quit"})
            QVERIFY2(help.contains(QLatin1String(verb)), verb);
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"
