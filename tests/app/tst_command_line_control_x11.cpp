/*
 * Runs the built Orvella executable end to end on an X11 desktop, driving it only through separate
 * command-line invocations. initTestCase builds an isolated HOME and XDG tree in a temporary
 * directory and seeds it with three generated clips, a settings file and a config.json. run()
 * launches one short-lived invocation and captures its exit code and output, while the member app
 * holds the long-lived instance whose stderr trace is collected for searching. The slots depend on
 * declaration order: verbs are first refused while nothing runs, then drivesTheRunningApplication
 * starts the instance, commands it and quits it. cleanupTestCase kills the instance if a failure
 * left it running.
 */
#include "fakes/VideoFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvella;

namespace {

struct Outcome
{
    // -1 marks an invocation that timed out or did not exit normally.
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

// The real program under the virtual desktop, driven only through its
// command line as a user's script would, judged by what it prints, by
// config.json and by its trace.
class CommandLineControlTest : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // Built once in initTestCase and handed to both the long-lived instance and every run()
    // invocation.
    QProcessEnvironment env;
    QString videos;
    QProcess app;
    // readAllStandardError drains the process buffer, so output is accumulated here to keep
    // earlier trace lines searchable.
    QByteArray appTrace;

    Outcome run(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ORVELLA_EXECUTABLE), arguments);
        Outcome outcome;
        // After 20 s the process is killed and an Outcome with exitCode -1 and empty output is
        // returned.
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished(2000);
            return outcome;
        }
        // A crash reports -1 instead of a meaningless exit code.
        outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        // Trimming lets exact comparisons such as "Now playing b.mp4" ignore the trailing newline.
        outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        outcome.err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return outcome;
    }

    // Returns an empty object when the file is missing or is not a JSON object, so value() lookups
    // then yield undefined values.
    QJsonObject config() const
    {
        QFile file(home.path() + QStringLiteral("/.local/share/Orvella/config.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QString traced()
    {
        appTrace += app.readAllStandardError();
        return QString::fromLocal8Bit(appTrace);
    }

    // Anchoring the pattern with ^ and $ matches only windows named exactly title. The result is
    // true only when xdotool exits 0 within 5 s and prints at least one window id.
    bool windowTitled(const QString &title)
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
        return search.waitForFinished(5000) && search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        const QString root = home.path();
        for (const char *dir : {"/.local/share", "/.config/halvbrook", "/.cache", "/run", "/LiveWallpapers"})
            QVERIFY(QDir().mkpath(root + QLatin1String(dir)));
        // XDG runtime directories are expected to be owner-only, that is 0700.
        QFile::setPermissions(root + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        videos = root + QStringLiteral("/LiveWallpapers");
        for (const char *name : {"a.mp4", "b.mp4", "c.mp4"})
            QVERIFY(VideoFixtures::testPattern(videos + QLatin1Char('/') + QLatin1String(name), 64, 36, 1.0));
        // The question at first launch was answered before.
        QFile defaults(root + QStringLiteral("/.config/halvbrook/Orvella.conf"));
        QVERIFY(defaults.open(QIODevice::WriteOnly));
        // Answering the first-launch question in advance keeps the program from asking it, and
        // usage sharing is turned off.
        defaults.write("[General]\nhasRequestedLoginItem=true\nshareUsageStats=false\n");
        defaults.close();

        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root);
        env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
        // This enables the trace lines that traced() searches for on stderr.
        env.insert(QStringLiteral("ORVELLA_TRACE"), QStringLiteral("1"));
        // Nothing reaches out to the network.
        env.insert(QStringLiteral("ORVELLA_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));
        env.insert(QStringLiteral("ORVELLA_WEBSITE_URL"), QStringLiteral("http://127.0.0.1:9"));
        // Removing the variable stops an inherited platform setting from overriding the X11
        // display that windowTitled() inspects.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));

        QDir().mkpath(root + QStringLiteral("/.local/share/Orvella"));
        QFile file(root + QStringLiteral("/.local/share/Orvella/config.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // With currentIndex 0 and lastAdvanced set to now, the status check expects a.mp4, and
        // --next-video expects b.mp4 stored at index 1.
        const QJsonObject document{{QStringLiteral("folderPath"), videos},
                                   {QStringLiteral("intervalSeconds"), 3600},
                                   {QStringLiteral("currentIndex"), 0},
                                   {QStringLiteral("lastAdvanced"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
        file.write(QJsonDocument(document).toJson());
    }

    void cleanupTestCase()
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    }

    // --open-settings is left out because it starts an instance rather than needing one.
    void verbsNeedARunningOrvella_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("status") << QStringList{QStringLiteral("--status")};
        QTest::newRow("next video") << QStringList{QStringLiteral("--next-video")};
        QTest::newRow("pause") << QStringList{QStringLiteral("--pause-breaks"), QStringLiteral("30")};
        QTest::newRow("reset") << QStringList{QStringLiteral("--reset-breaks")};
        QTest::newRow("quit") << QStringList{QStringLiteral("--quit")};
    }
    void verbsNeedARunningOrvella()
    {
        QFETCH(QStringList, arguments);
        const Outcome outcome = run(arguments);
        // A missing instance gives exit code 1, a message on stderr and nothing on stdout.
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.err.contains(QStringLiteral("not running")), qPrintable(outcome.err));
        QVERIFY(outcome.out.isEmpty());
    }

    void badValuesAreRefusedWithUsage()
    {
        const Outcome outcome = run({QStringLiteral("--pause-breaks"), QStringLiteral("soon")});
        // A bad value gives exit code 2, unlike the exit code 1 of a missing instance; --help
        // exits 0 and prints to stdout.
        QCOMPARE(outcome.exitCode, 2);
        QVERIFY(outcome.err.contains(QStringLiteral("--pause-breaks needs")));
        const Outcome help = run({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains(QStringLiteral("--open-settings [SECTION]")));
    }

    void drivesTheRunningApplication()
    {
        // --open-settings starts Orvella when none runs, at the section asked for.
        app.setProcessEnvironment(env);
        // No instance is running yet, so this invocation becomes the instance itself and opens at
        // the displays section.
        app.start(QStringLiteral(ORVELLA_EXECUTABLE), {QStringLiteral("--open-settings"), QStringLiteral("displays")});
        QVERIFY(app.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled(QStringLiteral("Orvella")), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(traced().contains(QStringLiteral("[ContentView] showing displays")), 10000);

        Outcome status;
        // Polls until the new instance answers with the current clip; the assignment inside the
        // macro keeps the last outcome for the checks that follow.
        QTRY_VERIFY_WITH_TIMEOUT((status = run({QStringLiteral("--status")})).out.contains(QStringLiteral("a.mp4")), 30000);
        QCOMPARE(status.exitCode, 0);
        QVERIFY2(status.out.contains(QStringLiteral("Display ")), qPrintable(status.out));
        QVERIFY2(status.out.contains(QStringLiteral("Breaks: Next break in")), qPrintable(status.out));

        // The next video of the default playlist, stored and shown at once.
        const Outcome next = run({QStringLiteral("--next-video")});
        QCOMPARE(next.exitCode, 0);
        QCOMPARE(next.out, QStringLiteral("Now playing b.mp4"));
        // The new index is written to config.json before the command returns.
        QCOMPARE(config().value(QStringLiteral("currentIndex")).toInt(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(run({QStringLiteral("--status")}).out.contains(QStringLiteral("b.mp4")), 20000);

        const Outcome paused = run({QStringLiteral("--pause-breaks"), QStringLiteral("30")});
        QCOMPARE(paused.exitCode, 0);
        // Either 29m or 30m is accepted because a little time passes between the request and the
        // printed remaining time.
        QVERIFY2(paused.out.startsWith(QStringLiteral("Paused for 29m")) || paused.out.startsWith(QStringLiteral("Paused for 30m")),
                 qPrintable(paused.out));
        const Outcome morning = run({QStringLiteral("--pause-breaks"), QStringLiteral("until-morning")});
        QCOMPARE(morning.exitCode, 0);
        QVERIFY(morning.out.startsWith(QStringLiteral("Paused for")));
        const Outcome reset = run({QStringLiteral("--reset-breaks")});
        QCOMPARE(reset.exitCode, 0);
        QVERIFY2(reset.out.startsWith(QStringLiteral("Next break in")), qPrintable(reset.out));

        // An unknown section is refused with exit code 2 even though an instance is running.
        const Outcome wrongSection = run({QStringLiteral("--open-settings"), QStringLiteral("colours")});
        QCOMPARE(wrongSection.exitCode, 2);
        QVERIFY(wrongSection.err.contains(QStringLiteral("Unknown settings section")));
        const Outcome about = run({QStringLiteral("--open-settings"), QStringLiteral("about")});
        QCOMPARE(about.exitCode, 0);
        // The request is handed to the running instance, and the proof is its own trace rather
        // than a new window.
        QTRY_VERIFY_WITH_TIMEOUT(traced().contains(QStringLiteral("[ContentView] showing about")), 10000);

        const Outcome quit = run({QStringLiteral("--quit")});
        QCOMPARE(quit.exitCode, 0);
        // --quit returns 0 and the instance must then exit normally with code 0.
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(traced().contains(QStringLiteral("[RemoteControl] --quit")));
        // Once the instance has quit, --status reports it as not running again.
        QCOMPARE(run({QStringLiteral("--status")}).exitCode, 1);
        // folderPath must survive the quit unchanged.
        QCOMPARE(config().value(QStringLiteral("folderPath")).toString(), videos);
    }
};

QTEST_GUILESS_MAIN(CommandLineControlTest)
#include "tst_command_line_control_x11.moc"
