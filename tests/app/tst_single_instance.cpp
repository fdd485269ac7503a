/*
 * Checks the single-instance lock and the hand-over of arguments. An object in this test holds the
 * lock and listens, while the real executable, started as a child, passes its arguments over and
 * exits. Two objects sharing one runtime folder show that only the first can claim the lock. With
 * no instance running and no display, the executable exits with an error message.
 */
#include "app/SingleInstance.h"

#include <QtTest>

using namespace orvella;

// The hand-over between two real processes: this test is the running
// instance, and the real orvella executable is started as the second one.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondProcessHandsItsUrlsOverAndExits()
    {
        QTemporaryDir runtime;
        SingleInstance primary(runtime.path());
        QVERIFY(primary.claim());
        QVERIFY(primary.listen());
        QSignalSpy received(&primary, &SingleInstance::argumentsReceived);

        const QString url = QStringLiteral("orvella://auth/callback?code=abc&state=xyz");
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Pointing the child at the same runtime folder is how it finds the primary's lock and
        // socket.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // The hand-over must not need a display.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(ORVELLA_EXECUTABLE), {url});
        QVERIFY(second.waitForStarted());

        // The received signal's first argument is the argument list; the URL arrives unchanged,
        // including its query string.
        QVERIFY(received.wait(10000));
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(received.first().first().toStringList(), QStringList{url});
    }

    void onlyOneClaimsTheLock()
    {
        QTemporaryDir runtime;
        SingleInstance first(runtime.path());
        SingleInstance second(runtime.path());
        QVERIFY(first.claim());
        QVERIFY(!second.claim());
        // Without the claim, listening fails as well.
        QVERIFY(!second.listen());
    }

    void noPrimaryMeansTheSendFails()
    {
        QTemporaryDir runtime;
        SingleInstance lonely(runtime.path());
        // With nothing listening, the send returns false after waiting at most 200.
        QVERIFY(!lonely.sendToPrimary({QStringLiteral("orvella://x")}, 200));
    }

    void firstProcessWithoutDisplaySaysSoAndExits()
    {
        QTemporaryDir runtime;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.remove(QStringLiteral("DISPLAY"));
        // Both display variables and the platform override are removed. With no primary to hand
        // over to, the process must exit with a nonzero code and print "no display".
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ORVELLA_EXECUTABLE), {});
        QVERIFY(process.waitForFinished(10000));
        QVERIFY(process.exitCode() != 0);
        QVERIFY(process.readAllStandardError().contains("no display"));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
