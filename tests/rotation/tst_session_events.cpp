/*
 * Checks that LinuxSessionEvents turns session-bus and display-power signals into lock, unlock,
 * sleep and wake callbacks. An Announcer is a second named connection that owns a screen-saver or
 * logind name and emits that service's signals. A Recorder turns the observers' callbacks into an
 * ordered list of words. Each bus test first announces until one signal gets through, clears the
 * record, and then checks which signals pass and that the same signals from a non-owner are
 * dropped. The DPMS test needs no bus: it polls a DpmsMonitor by hand over a fixed queue of
 * samples.
 */
#include "platform/linux/DpmsMonitor.h"
#include "platform/linux/LinuxSessionEvents.h"
#include "rotation/ScreenLockObserver.h"
#include "rotation/ScreenPowerObserver.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QtTest>

#include <memory>

using namespace orvella;

namespace {

// The path the fake logind returns for every GetSession call. Session signals on any other path
// stand for another user's session, and events.logindSessionPath() is compared against this value.
const QString ourSession = QStringLiteral("/org/freedesktop/login1/session/c7");

// The part of logind the events need: GetSession answers with our session.
class FakeLogindManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public Q_SLOTS:
    // Exported as a bus method through ExportAllSlots. It records each id it is asked for, so the
    // test can check that exactly one request, for "auto", was made; every id gets the same path
    // back.
    QDBusObjectPath GetSession(const QString &id)
    {
        requested.append(id);
        return QDBusObjectPath(ourSession);
    }

public:
    // Each id passed to GetSession, in call order.
    QStringList requested;
};

// A second connection to the private bus that plays the desktop's services.
struct Announcer
{
    // Opens its own named connection, so its signals carry a sender other than the connection
    // LinuxSessionEvents listens on. Callers add the data tag or a role to the name so that rows
    // and roles never share a connection.
    explicit Announcer(const QString &connectionName)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
        , name(connectionName)
    {
    }
    // Closing the named connection also releases any bus names it still owns.
    ~Announcer() { QDBusConnection::disconnectFromBus(name); }

    bool own(const QString &service) { return bus.registerService(service); }
    // Broadcasts a signal from this connection. A failed send fails the test through QVERIFY,
    // which returns only from this helper, so the calling test keeps running.
    void emitSignal(const QString &path, const QString &interface, const QString &member, const QVariantList &args = {})
    {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, member);
        message.setArguments(args);
        QVERIFY(bus.send(message));
    }

    QDBusConnection bus;
    QString name;
};

// What the observers reported, in order.
struct Recorder
{
    // seen is declared before lock and power, so the list exists before the observers whose
    // lambdas append to it through this.
    explicit Recorder(SessionEvents &events)
        : lock(events, [this] { seen.append(QStringLiteral("lock")); }, [this] { seen.append(QStringLiteral("unlock")); })
        , power(events, [this] { seen.append(QStringLiteral("sleep")); }, [this] { seen.append(QStringLiteral("wake")); })
    {
    }
    QStringList seen;
    ScreenLockObserver lock;
    ScreenPowerObserver power;
};

// Signal subscriptions reach the bus daemon asynchronously: announce until the
// first announcement comes through (a bounded wait on the real bus), then
// start from a clean record.
bool warmUp(Recorder &recorder, const std::function<void()> &announce, const QString &expected)
{
    // Up to 50 tries of 200 ms each, about ten seconds in all. The announcement is resent each
    // time because a signal sent before the subscription reaches the daemon is lost.
    for (int attempt = 0; attempt < 50; ++attempt) {
        announce();
        if (QTest::qWaitFor([&] { return recorder.seen.contains(expected); }, 200)) {
            // Clearing here means later comparisons see only what follows the warm-up. Returns
            // false if no attempt produced the expected word.
            recorder.seen.clear();
            return true;
        }
    }
    return false;
}

// A call through the bus daemon: everything this connection sent before has
// been routed once it returns.
void roundTrip(Announcer &announcer)
{
    // Any call the daemon answers will do. The reply comes only after this connection's earlier
    // signals were routed, so a signal that was going to be passed on is already queued ahead of
    // anything sent afterwards.
    QVERIFY(announcer.bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")));
}

// Turns C string literals into a QStringList for short expected values.
QStringList list(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

} // namespace

class SessionEventsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Three screen-saver names, each emitting ActiveChanged on the interface of the same name at
    // its own object path.
    void screenSaversAnnounceLockAndUnlock_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("path");
        QTest::newRow("freedesktop") << QStringLiteral("org.freedesktop.ScreenSaver") << QStringLiteral("/org/freedesktop/ScreenSaver");
        QTest::newRow("gnome") << QStringLiteral("org.gnome.ScreenSaver") << QStringLiteral("/org/gnome/ScreenSaver");
        QTest::newRow("xfce") << QStringLiteral("org.xfce.ScreenSaver") << QStringLiteral("/org/xfce/ScreenSaver");
    }
    void screenSaversAnnounceLockAndUnlock()
    {
        QFETCH(QString, service);
        QFETCH(QString, path);
        const QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());

        // The row tag keeps connection names distinct between rows.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        Announcer saver(QStringLiteral("saver-") + tag);
        QVERIFY(saver.own(service));
        // Both bus arguments are the test's session bus, and no display-power monitor is given, so
        // only the bus sources run.
        LinuxSessionEvents events(bus, bus, nullptr);
        Recorder recorder(events);
        const auto announce = [&](bool active) {
            saver.emitSignal(path, service, QStringLiteral("ActiveChanged"), {active});
        };
        // ActiveChanged(false) maps to "unlock".
        QVERIFY(warmUp(recorder, [&] { announce(false); }, QStringLiteral("unlock")));

        // Someone who does not own the name says the same: ignored.
        Announcer impostor(QStringLiteral("impostor-") + tag);
        impostor.emitSignal(path, service, QStringLiteral("ActiveChanged"), {true});
        // After the round trip, an accepted impostor "lock" would sit ahead of the real
        // announcements and make four entries.
        roundTrip(impostor);

        // Repeated announcements are all passed on.
        announce(true);
        announce(true);
        announce(false);
        // Two true values give two "lock" entries: repeats are not merged.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.seen.size(), 3, 10000);
        QCOMPARE(recorder.seen, list({"lock", "lock", "unlock"}));
        // Releases the name before the Announcer closes, so a later test can own it again.
        saver.bus.unregisterService(service);
    }

    void logindSessionLockAndSleep()
    {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        Announcer logind(QStringLiteral("logind"));
        FakeLogindManager manager;
        // The object is exported before the name is taken, so a GetSession call that arrives as
        // soon as the name appears finds it.
        QVERIFY(logind.bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                                          QDBusConnection::ExportAllSlots));
        QVERIFY(logind.own(QStringLiteral("org.freedesktop.login1")));

        // logind's half runs on the private session bus here.
        LinuxSessionEvents events(bus, bus, nullptr);
        Recorder recorder(events);
        // The session lookup is asynchronous; this waits until the answer has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(events.logindSessionPath(), ourSession, 10000);
        QCOMPARE(manager.requested, list({"auto"}));

        const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
        const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
        // Unlock on our session path maps to "unlock"; PrepareForSleep(false) on the manager path
        // maps to "wake".
        QVERIFY(warmUp(recorder, [&] { logind.emitSignal(ourSession, sessionInterface, QStringLiteral("Unlock")); },
                       QStringLiteral("unlock")));
        QVERIFY(warmUp(recorder, [&] {
            logind.emitSignal(QStringLiteral("/org/freedesktop/login1"), managerInterface, QStringLiteral("PrepareForSleep"), {false});
        }, QStringLiteral("wake")));

        // Another user's session locking is not ours.
        logind.emitSignal(QStringLiteral("/org/freedesktop/login1/session/c2"), sessionInterface, QStringLiteral("Lock"));
        // The c2 Lock just before this must leave no entry; only these four signals appear, in
        // order.
        logind.emitSignal(ourSession, sessionInterface, QStringLiteral("Lock"));
        logind.emitSignal(QStringLiteral("/org/freedesktop/login1"), managerInterface, QStringLiteral("PrepareForSleep"), {true});
        logind.emitSignal(QStringLiteral("/org/freedesktop/login1"), managerInterface, QStringLiteral("PrepareForSleep"), {false});
        logind.emitSignal(ourSession, sessionInterface, QStringLiteral("Unlock"));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.seen, list({"lock", "sleep", "wake", "unlock"}), 10000);

        // The same signals from someone who is not logind are ignored.
        Announcer impostor(QStringLiteral("impostor"));
        // Both impostor signals precede the round trip, and then a real Unlock follows as a
        // marker. Exactly five entries means both were dropped.
        impostor.emitSignal(ourSession, sessionInterface, QStringLiteral("Lock"));
        impostor.emitSignal(QStringLiteral("/org/freedesktop/login1"), managerInterface, QStringLiteral("PrepareForSleep"), {true});
        roundTrip(impostor);
        logind.emitSignal(ourSession, sessionInterface, QStringLiteral("Unlock"));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.seen.size(), 5, 10000);
        QCOMPARE(recorder.seen, list({"lock", "sleep", "wake", "unlock", "unlock"}));
        logind.bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
    }

    void withoutLogindTheScreenSaversStillWork()
    {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        LinuxSessionEvents events(bus, bus, nullptr);
        Recorder recorder(events);
        Announcer saver(QStringLiteral("lone-saver"));
        QVERIFY(saver.own(QStringLiteral("org.gnome.ScreenSaver")));
        QVERIFY(warmUp(recorder, [&] {
            saver.emitSignal(QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver"),
                             QStringLiteral("ActiveChanged"), {true});
        }, QStringLiteral("lock")));
        // With no logind owner, the session path stays empty while screen-saver signals still
        // arrive.
        QVERIFY(events.logindSessionPath().isEmpty());
    }

    void displayPowerFollowsDpmsTransitions()
    {
        // Samples: asleep at start, then on, on, off, unknown, standby, on.
        QList<std::optional<bool>> samples{true, false, false, true, std::nullopt, true, false};
        // takeFirst consumes one sample per poll, so the loop below polls exactly seven times. The
        // trace is: first true, no event; false, "wake"; false, none; true, "sleep"; nullopt,
        // none; true, none, because unknown kept the asleep state; false, "wake".
        auto monitor = std::make_unique<DpmsMonitor>([&]() { return samples.takeFirst(); });
        // Ownership moves into events, so the raw pointer is kept for polling; it stays valid
        // while events lives.
        auto *raw = monitor.get();
        // Neither connection name refers to an opened connection here, so the monitor is the only
        // source of events.
        LinuxSessionEvents events(QDBusConnection(QStringLiteral("none")), QDBusConnection(QStringLiteral("none")),
                                  std::move(monitor));
        Recorder recorder(events);
        while (!samples.isEmpty())
            raw->poll();
        QCOMPARE(recorder.seen, list({"wake", "sleep", "wake"}));
    }
};

QTEST_MAIN(SessionEventsTest)
#include "tst_session_events.moc"
