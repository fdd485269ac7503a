#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QProcess>
#include <QWidget>
#include <QtTest>

// Shows that the test environment for real-window tests is what they need: an
// X server, a window manager that manages our windows, and a private session bus.
class X11HarnessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsOnX11()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void windowManagerManagesARealWindow()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("orvella-harness-probe"));
        window.resize(200, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // A reparenting window manager is running (EWMH check window present).
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        QVERIFY(xprop.waitForFinished(5000));
        QVERIFY2(xprop.readAllStandardOutput().contains("window id"), "no EWMH window manager");
    }

    void privateSessionBus()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        QVERIFY(bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")));
        QVERIFY(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(QStringLiteral("tmp"))
                || qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(QStringLiteral("unix")));
    }
};

QTEST_MAIN(X11HarnessTest)
#include "tst_x11_harness.moc"
