/*
 * Tests PlasmaDesktopPicture against a fake Plasma shell exported on a private session-bus
 * connection named "fake-plasma". initTestCase moves the fake onto its own thread first, then
 * exports it and claims the org.kde.plasmashell service name. Each test sets the fake's answer,
 * calls setPicture or currentPicture, and checks the scripts the fake received or the error text
 * it produced. The mutex is needed because the fake's slot runs on its own thread while the test
 * thread sets the answer and reads the scripts.
 */
#include "platform/linux/PlasmaDesktopPicture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QMutex>
#include <QTest>
#include <QThread>

using namespace orvella;

namespace {

// Stands in for the Plasma shell on the test's private session bus. It lives
// on a thread of its own, so that the blocking call of the code under test
// can be answered.
class FakePlasmaShell : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")

public:
    void setAnswer(const QString &text)
    {
        QMutexLocker locker(&lock);
        answer = text;
    }
    QStringList receivedScripts() const
    {
        QMutexLocker locker(&lock);
        return scripts;
    }

public Q_SLOTS:
    QString evaluateScript(const QString &script)
    {
        QMutexLocker locker(&lock);
        scripts.append(script);
        // The literal "<locked>" is a sentinel answer. Instead of returning text, the slot sends a
        // D-Bus Failed error, and shellErrorsAreReported expects that error's message verbatim in
        // setPicture's error argument.
        if (answer == QLatin1String("<locked>")) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("Widgets are locked"));
            // Once sendErrorReply has been called, the caller receives the error, and this empty
            // return value is not delivered.
            return {};
        }
        return answer;
    }

private:
    // The mutex is mutable so that the const receivedScripts can still lock it.
    mutable QMutex lock;
    QString answer;
    QStringList scripts;
};

} // namespace

class TestPlasmaDBus : public QObject
{
    Q_OBJECT

private:
    QThread thread;
    FakePlasmaShell *shell = nullptr;
    // This is a separate, named connection to the session bus, so the service and object
    // registered on it appear as another peer to the code under test.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-plasma"));
    const orvella::Display screen{QStringLiteral("1"), QStringLiteral("Left"), QRect(0, 0, 1920, 1080), {}};

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(bus.isConnected());
        shell = new FakePlasmaShell;
        shell->moveToThread(&thread);
        thread.start();
        QVERIFY(bus.registerObject(QStringLiteral("/PlasmaShell"), shell, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.kde.plasmashell")));
    }

    void cleanupTestCase()
    {
        bus.unregisterService(QStringLiteral("org.kde.plasmashell"));
        bus.unregisterObject(QStringLiteral("/PlasmaShell"));
        // The thread is stopped before the shell is deleted, so no call can be running on the
        // object while it is destroyed.
        thread.quit();
        thread.wait();
        delete shell;
    }

    void setsThroughTheShellOverTheSessionBus()
    {
        PlasmaDesktopPicture plasma;
        shell->setAnswer(QStringLiteral("orvella:ok\n"));
        QString error;
        QVERIFY2(plasma.setPicture(screen, QStringLiteral("/home/u/poster.png"), error), qPrintable(error));
        // The path must reach the shell as a quoted file URL inside the evaluated script.
        QVERIFY(shell->receivedScripts().last().contains(QStringLiteral("\"file:///home/u/poster.png\"")));

        shell->setAnswer(QStringLiteral("file:///home/u/own.jpg\n"));
        // The fake answers with a file URL and a trailing newline; currentPicture is expected to
        // strip both and give the plain path.
        QCOMPARE(plasma.currentPicture(screen).value_or(QString()), QStringLiteral("/home/u/own.jpg"));
    }

    void shellErrorsAreReported()
    {
        PlasmaDesktopPicture plasma;
        shell->setAnswer(QStringLiteral("<locked>"));
        QString error;
        QVERIFY(!plasma.setPicture(screen, QStringLiteral("/home/u/poster.png"), error));
        QCOMPARE(error, QStringLiteral("Widgets are locked"));
    }

    void missingShellIsReported()
    {
        // Without the service name the calls have nobody to reach, so setPicture must fail with
        // some text and currentPicture must give no value.
        QVERIFY(bus.unregisterService(QStringLiteral("org.kde.plasmashell")));
        PlasmaDesktopPicture plasma;
        QString error;
        QVERIFY(!plasma.setPicture(screen, QStringLiteral("/home/u/poster.png"), error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!plasma.currentPicture(screen));
        // This re-registers the name so that cleanupTestCase's unregister still matches a
        // registration.
        QVERIFY(bus.registerService(QStringLiteral("org.kde.plasmashell")));
    }
};

QTEST_GUILESS_MAIN(TestPlasmaDBus)
#include "tst_plasma_dbus.moc"
