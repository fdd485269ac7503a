/*
 * Tests LaunchAtLogin::setEnabled from each starting login-item status, using FakeLoginItemService
 * as the service. Each row gives the starting status, the requested state, an optional failure
 * text, the service calls expected, the resulting status and the exact trace lines. TraceRecorder
 * captures what setEnabled traces, and the test compares it line by line. The rows show that
 * enabling registers unless the status is already enabled, while disabling unregisters only from
 * enabled.
 */
#include "fakes/FakeLoginItemService.h"
#include "fakes/TraceRecorder.h"
#include "shell/LaunchAtLogin.h"

#include <QtTest>

using namespace orvella;

// Lets LoginItemStatus serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(orvella::LoginItemStatus)

// setEnabled over a login item held in memory: what it asks the service to
// do, what it leaves alone, and the trace it leaves.
class LaunchAtLoginTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setEnabled_data()
    {
        QTest::addColumn<LoginItemStatus>("before");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<LoginItemStatus>("after");
        QTest::addColumn<QStringList>("trace");

        // The status is traced as its number, which the rows give as 0 notRegistered, 1 enabled, 2
        // requiresApproval and 3 notFound.
        const QString first1 = QStringLiteral("[LaunchAtLogin] setEnabled(true) called, current status=");
        const QString first0 = QStringLiteral("[LaunchAtLogin] setEnabled(false) called, current status=");
        // Every row expects this same path right after the status.
        const QString path = QStringLiteral(" bundlePath=/usr/bin/orvella");
        const QStringList none;
        const QStringList reg{QStringLiteral("register")};
        const QStringList unreg{QStringLiteral("unregister")};

        // A successful register adds a second line giving the new status, 1.
        QTest::newRow("enable when not registered")
            << LoginItemStatus::notRegistered << true << QString() << reg << LoginItemStatus::enabled
            << QStringList{first1 + QStringLiteral("0") + path,
                           QStringLiteral("[LaunchAtLogin] register() succeeded, new status=1")};
        // Already enabled: no service call is made and only the first line is traced.
        QTest::newRow("enable when enabled changes nothing")
            << LoginItemStatus::enabled << true << QString() << none << LoginItemStatus::enabled
            << QStringList{first1 + QStringLiteral("1") + path};
        // Both requiresApproval and notFound lead to a fresh register when enabling.
        QTest::newRow("enable registers again when approval is pending")
            << LoginItemStatus::requiresApproval << true << QString() << reg << LoginItemStatus::enabled
            << QStringList{first1 + QStringLiteral("2") + path,
                           QStringLiteral("[LaunchAtLogin] register() succeeded, new status=1")};
        QTest::newRow("enable registers again when the program moved")
            << LoginItemStatus::notFound << true << QString() << reg << LoginItemStatus::enabled
            << QStringList{first1 + QStringLiteral("3") + path,
                           QStringLiteral("[LaunchAtLogin] register() succeeded, new status=1")};
        // A successful unregister adds no line of its own, unlike register.
        QTest::newRow("disable when enabled")
            << LoginItemStatus::enabled << false << QString() << unreg << LoginItemStatus::notRegistered
            << QStringList{first0 + QStringLiteral("1") + path};
        QTest::newRow("disable when not registered changes nothing")
            << LoginItemStatus::notRegistered << false << QString() << none << LoginItemStatus::notRegistered
            << QStringList{first0 + QStringLiteral("0") + path};
        // Disabling makes no call unless the status is enabled, so a pending approval stays as it
        // was.
        QTest::newRow("disable leaves a pending approval alone")
            << LoginItemStatus::requiresApproval << false << QString() << none << LoginItemStatus::requiresApproval
            << QStringList{first0 + QStringLiteral("2") + path};
        // On failure the status stays as it was, and the trace carries the service's failure text
        // after "toggle FAILED: ".
        QTest::newRow("failed registration is traced")
            << LoginItemStatus::notRegistered << true << QStringLiteral("disk full") << reg
            << LoginItemStatus::notRegistered
            << QStringList{first1 + QStringLiteral("0") + path,
                           QStringLiteral("[LaunchAtLogin] toggle FAILED: disk full")};
        QTest::newRow("failed unregistration is traced")
            << LoginItemStatus::enabled << false << QStringLiteral("read-only folder") << unreg
            << LoginItemStatus::enabled
            << QStringList{first0 + QStringLiteral("1") + path,
                           QStringLiteral("[LaunchAtLogin] toggle FAILED: read-only folder")};
    }

    void setEnabled()
    {
        QFETCH(LoginItemStatus, before);
        QFETCH(bool, enabled);
        QFETCH(QString, failure);
        QFETCH(QStringList, calls);
        QFETCH(LoginItemStatus, after);
        QFETCH(QStringList, trace);

        FakeLoginItemService service;
        service.current = before;
        // An empty failure column means the service call succeeds.
        if (!failure.isEmpty())
            service.nextFailure = failure;
        LaunchAtLogin launchAtLogin(service);
        // Created just before the call, so the expected lines are exactly what setEnabled traces.
        TraceRecorder recorder;

        launchAtLogin.setEnabled(enabled);

        QCOMPARE(service.calls, calls);
        QCOMPARE(launchAtLogin.status(), after);
        // isEnabled must agree with status() in every row.
        QCOMPARE(launchAtLogin.isEnabled(), after == LoginItemStatus::enabled);
        QCOMPARE(recorder.lines, trace);
    }
};

QTEST_GUILESS_MAIN(LaunchAtLoginTest)
#include "tst_launch_at_login.moc"
