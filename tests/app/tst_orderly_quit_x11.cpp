/*
 * Starts the real executable in a temporary home and waits until it reports its launch on stderr.
 * It then sends SIGTERM or SIGINT and checks that the process exits normally with code 0, logs the
 * signal, and removes its lock file and socket. Each row runs this whole cycle once with its own
 * directories.
 */
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

// The real executable on the virtual desktop: a session's logout (SIGTERM) or
// Ctrl+C (SIGINT) quits it through its event loop, so it takes down what it
// built and releases its single-instance lock and socket.
class OrderlyQuitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void terminationQuitsInOrder_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void terminationQuitsInOrder()
    {
        QFETCH(int, number);
        QTemporaryDir home;
        const QString runtime = home.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime));
        // The runtime folder gets owner-only read, write and search access, the usual access for a
        // runtime directory. The application places its lock and socket in it.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // HOME and every XDG location point into the temporary folder, so the child never reads or
        // writes the user's real settings. The trace flag makes it print the bracketed lines that
        // the test waits for.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        env.insert(QStringLiteral("ORVELLA_TRACE"), QStringLiteral("1"));
        // Nothing listens there: no request leaves this machine.
        env.insert(QStringLiteral("ORVELLA_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));
        env.insert(QStringLiteral("ORVELLA_WEBSITE_URL"), QStringLiteral("http://127.0.0.1:9"));
        // A later launch: the first-launch question is not asked.
        const QString settings = home.filePath(QStringLiteral(".config/halvbrook"));
        QVERIFY(QDir().mkpath(settings));
        QFile defaults(settings + QStringLiteral("/Orvella.conf"));
        QVERIFY(defaults.open(QIODevice::WriteOnly));
        defaults.write("[General]\nhasRequestedLoginItem=true\n");
        defaults.close();
        QProcess orvella;
        orvella.setProcessEnvironment(env);
        orvella.start(QStringLiteral(ORVELLA_EXECUTABLE), {});
        QVERIFY(orvella.waitForStarted(15000));
        QByteArray errors;
        // readAllStandardError drains only what has arrived so far, so each retry appends to
        // errors and the search covers everything read up to that point.
        QTRY_VERIFY_WITH_TIMEOUT((errors += orvella.readAllStandardError()).contains("[AppDelegate] launched"), 30000);
        QVERIFY(QFile::exists(runtime + QStringLiteral("/orvella.lock")));
        QVERIFY(QFile::exists(runtime + QStringLiteral("/orvella.socket")));

        // The row's signal number is sent straight to the child's process id. A return of 0 means
        // the signal was sent.
        QCOMPARE(::kill(pid_t(orvella.processId()), number), 0);
        QVERIFY(orvella.waitForFinished(30000));
        errors += orvella.readAllStandardError();
        QCOMPARE(orvella.exitStatus(), QProcess::NormalExit);
        QCOMPARE(orvella.exitCode(), 0);
        // On failure, the last 2000 bytes of stderr are printed to show how far the child got.
        QVERIFY2(errors.contains(QStringLiteral("[OrvellaApp] signal %1: quitting").arg(number).toUtf8()),
                 errors.right(2000).constData());
        QVERIFY(!QFile::exists(runtime + QStringLiteral("/orvella.lock")));
        QVERIFY(!QFile::exists(runtime + QStringLiteral("/orvella.socket")));
    }
};

QTEST_GUILESS_MAIN(OrderlyQuitTest)
#include "tst_orderly_quit_x11.moc"
