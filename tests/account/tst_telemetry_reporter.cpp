/*
 * Tests TelemetryReporter's heartbeat on fake defaults, clock and device info. HeartbeatRig places
 * the last send at a chosen age through lastHeartbeatAt, in seconds since the epoch. It then runs
 * the due check and counts the POSTs to /telemetry/heartbeat. A heartbeat is due once 23 hours
 * have passed and goes out only while shareUsageStats is on. lastHeartbeatAt moves to now only
 * when the backend accepts it.
 */
#include "AccountRig.h"

#include "account/DeviceIdentity.h"
#include "account/TelemetryReporter.h"
#include "fakes/FakeDeviceInfo.h"
#include "fakes/TraceRecorder.h"

#include <QtTest>

using namespace orvella;
using Answer = FakeBackend::Answer;

namespace {

struct HeartbeatRig : AccountRig
{
    // Members are built in declaration order, so defaults and deviceInfo exist before device and
    // reporter take them; the default is registered after both.
    HeartbeatRig()
        : device(deviceInfo, defaults)
        , reporter(api, defaults, clock, device)
    {
        defaults.registerDefaults({{QStringLiteral("shareUsageStats"), true}});
    }

    // An unset key gives an invalid QVariant, which reads as 0.0, so a rig that never sent is far
    // overdue.
    double last() const { return defaults.value(QStringLiteral("lastHeartbeatAt")).toDouble(); }
    double now() const { return double(clock.now().toMSecsSinceEpoch()) / 1000.0; }
    int sent() const { return backend.count("POST", QStringLiteral("/telemetry/heartbeat")); }
    // The timer's check, waiting for a heartbeat it may start.
    void check()
    {
        // The spy is attached before the check, so a heartbeat that finishes quickly is still
        // caught.
        QSignalSpy finished(&reporter, &TelemetryReporter::heartbeatFinished);
        reporter.checkHeartbeatDue();
        if (defaults.boolValue(QStringLiteral("shareUsageStats")) && sentWouldStart())
            QVERIFY(finished.wait(10000));
    }
    // 82800 seconds is 23 hours; this repeats the due rule only to decide whether check() must
    // wait.
    bool sentWouldStart() const { return now() - last() >= 82800.0; }

    FakeUserDefaults defaults;
    FakeDeviceInfo deviceInfo;
    DeviceIdentity device;
    TelemetryReporter reporter;
};

} // namespace

class TelemetryReporterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void launchSendsOneHeartbeat()
    {
        HeartbeatRig rig;
        rig.defaults.setValue(QStringLiteral("lastHeartbeatAt"), rig.now() - 120); // minutes ago: still sent
        QSignalSpy finished(&rig.reporter, &TelemetryReporter::heartbeatFinished);
        // start() sends at once even though the last heartbeat is two minutes old.
        rig.reporter.start();
        QVERIFY(rig.reporter.isStarted());
        QVERIFY(finished.wait(10000));
        QCOMPARE(rig.sent(), 1);

        const FakeBackend::Request r = rig.backend.requests.first();
        QVERIFY(!r.hasHeader("authorization"));
        const QJsonObject body = r.json();
        // QJsonObject keeps its keys sorted, so this demands exactly these five fields and no
        // others.
        QCOMPARE(body.keys(), (QStringList{QStringLiteral("appBuild"), QStringLiteral("appVersion"), QStringLiteral("arch"),
                                           QStringLiteral("deviceId"), QStringLiteral("osVersion")}));
        QCOMPARE(body.value(QStringLiteral("deviceId")).toString(), rig.device.deviceID());
        QCOMPARE(body.value(QStringLiteral("osVersion")).toString(), QStringLiteral("12.0")); // no system name
        QCOMPARE(body.value(QStringLiteral("appVersion")).toString(), AppInfo::version());
        QCOMPARE(body.value(QStringLiteral("appBuild")).toString(), AppInfo::build());
        QCOMPARE(body.value(QStringLiteral("arch")).toString(), AppInfo::architecture());
        // The fake clock does not move during the send, so the stored time equals now exactly.
        QCOMPARE(rig.last(), rig.now());
    }

    void dueCheck_data()
    {
        QTest::addColumn<double>("sinceLast"); // seconds; -1: never sent
        QTest::addColumn<int>("sent");
        QTest::newRow("never sent") << -1.0 << 1;
        // 82740 seconds, 60 short of 23 hours, so nothing is sent.
        QTest::newRow("22 h 59 min") << double(22 * 3600 + 59 * 60) << 0;
        QTest::newRow("23 h") << 82800.0 << 1;
        QTest::newRow("a day") << 86400.0 << 1;
    }
    void dueCheck()
    {
        QFETCH(double, sinceLast);
        QFETCH(int, sent);
        HeartbeatRig rig;
        if (sinceLast >= 0)
            rig.defaults.setValue(QStringLiteral("lastHeartbeatAt"), rig.now() - sinceLast);
        rig.check();
        QCOMPARE(rig.sent(), sent);
    }

    void theNextCheckCatchesUp()
    {
        HeartbeatRig rig;
        // 82740 seconds back sends nothing. Six hours later 104340 have passed and one goes out.
        // The next check comes only 21600 seconds after that send.
        rig.defaults.setValue(QStringLiteral("lastHeartbeatAt"), rig.now() - (22 * 3600 + 59 * 60));
        rig.check();
        QCOMPARE(rig.sent(), 0);
        rig.clock.advance(6 * 3600);
        rig.check();
        QCOMPARE(rig.sent(), 1);
        rig.clock.advance(6 * 3600);
        rig.check();
        QCOMPARE(rig.sent(), 1);
    }

    void notSharingSendsNothing_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::newRow("switched off") << true;
        QTest::newRow("absent without a registered default") << false;
    }
    void notSharingSendsNothing()
    {
        QFETCH(bool, registered);
        HeartbeatRig rig;
        if (registered)
            rig.defaults.setValue(QStringLiteral("shareUsageStats"), false);
        else
            rig.defaults.registered.clear();
        rig.reporter.start();
        rig.reporter.checkHeartbeatDue();
        // Even a direct sendHeartbeat sends nothing, and lastHeartbeatAt stays unset.
        QCoro::waitFor(rig.reporter.sendHeartbeat());
        QCOMPARE(rig.sent(), 0);
        QCOMPARE(rig.defaults.value(QStringLiteral("lastHeartbeatAt")).isValid(), false);
    }

    void aFailedHeartbeatIsRetriedLater()
    {
        // Built before the rig, so the failure trace from the first check is recorded.
        TraceRecorder traces;
        HeartbeatRig rig;
        rig.defaults.setValue(QStringLiteral("lastHeartbeatAt"), 1000.0);
        rig.backend.script("POST", QStringLiteral("/telemetry/heartbeat"), {Answer::json(500, "{}")});
        rig.check();
        // A failed send keeps the old time, so the next check still finds the heartbeat due.
        QCOMPARE(rig.last(), 1000.0);
        QVERIFY(traces.contains(QStringLiteral("[Telemetry] heartbeat failed: Something went wrong (500).")));
        rig.clock.advance(6 * 3600);
        rig.check();
        // Two requests in all: the failed one and the retry the backend accepts.
        QCOMPARE(rig.sent(), 2);
        QCOMPARE(rig.last(), rig.now());
    }
};

QTEST_GUILESS_MAIN(TelemetryReporterTest)
#include "tst_telemetry_reporter.moc"
