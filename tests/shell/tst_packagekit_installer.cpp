/*
 * Tests PackageKitInstaller against FakePackageKit, which a second connection exports on the
 * session bus under PackageKit's service name and object path. The installer asks it for a
 * transaction, then calls SetHints and InstallFiles on it. FakeTransaction records the arguments
 * and the file's bytes, and the fake answers later with ErrorCode and Finished signals as the row
 * sets them. Each test that needs the service starts it itself, and cleanup removes it after every
 * test. The last test drives a whole update through UpdaterRig so that the verified download ends
 * up at this installer.
 */
#include "platform/linux/PackageKitInstaller.h"
#include "UpdaterRig.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>

using namespace orvella;

// Needed to use Outcome as a data column and to read it back from the spy's QVariant.
Q_DECLARE_METATYPE(orvella::PackageInstaller::Outcome)

namespace {

// Declared ahead because FakeTransaction's slots write into it.
class FakePackageKit;

// A transaction of the stand-in below.
class FakeTransaction : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PackageKit.Transaction")
public:
    // Set by FakePackageKit's constructor; the slots dereference it, so a FakeTransaction must not
    // be used without an owner.
    FakePackageKit *owner = nullptr;
    // The object path of the latest registration, captured by InstallFiles so its signals come
    // from that path.
    QString path;

public Q_SLOTS:
    // ExportAllSlots publishes these as D-Bus methods under the interface named in Q_CLASSINFO.
    void SetHints(const QStringList &values);
    void InstallFiles(quint64 transactionFlags, const QStringList &fullPaths);
};

// Plays PackageKit on the test's private session bus: hands out one
// transaction, records what it is asked to install (and the file's bytes at
// that moment), then ends it the way the test says.
class FakePackageKit : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PackageKit")

public:
    explicit FakePackageKit(QDBusConnection connection)
        : bus(std::move(connection))
    {
        transaction.owner = this;
    }

    // What the transaction says before it finishes: an error code and its
    // text (code 0: none), then the exit code.
    uint errorCode = 0;
    QString errorDetails;
    // The rows give 1 as installed, 2 as failed or as cancelled after an authorization error, and
    // 3 as cancelled.
    uint exitCode = 1;

    QStringList hints;
    // An out-of-range start value, so the test can see that 0 really arrived through InstallFiles.
    quint64 flags = 99;
    QStringList files;
    // The bytes are read during InstallFiles, so they show what was on disk when installation was
    // asked for.
    QList<QByteArray> contents;

    void finish(const QString &path)
    {
        const QString interface = QStringLiteral("org.freedesktop.PackageKit.Transaction");
        // ErrorCode goes out before Finished, so its text is available when the outcome is
        // decided.
        if (errorCode != 0) {
            QDBusMessage error = QDBusMessage::createSignal(path, interface, QStringLiteral("ErrorCode"));
            error << errorCode << errorDetails;
            bus.send(error);
        }
        QDBusMessage finished = QDBusMessage::createSignal(path, interface, QStringLiteral("Finished"));
        // The second argument fills Finished's runtime field; no test reads it.
        finished << exitCode << 1234u;
        bus.send(finished);
    }

public Q_SLOTS:
    // Each call re-registers the single transaction object under a new path, /1, /2 and so on.
    QDBusObjectPath CreateTransaction()
    {
        ++transactions;
        transaction.path = QStringLiteral("/%1").arg(transactions);
        bus.registerObject(transaction.path, &transaction, QDBusConnection::ExportAllSlots);
        return QDBusObjectPath(transaction.path);
    }

private:
    QDBusConnection bus;
    FakeTransaction transaction;
    int transactions = 0;
};

void FakeTransaction::SetHints(const QStringList &values)
{
    owner->hints = values;
}

void FakeTransaction::InstallFiles(quint64 transactionFlags, const QStringList &fullPaths)
{
    owner->flags = transactionFlags;
    owner->files = fullPaths;
    for (const QString &file : fullPaths) {
        QFile package(file);
        // An unreadable path adds an empty entry, so contents stays aligned with files.
        owner->contents.append(package.open(QIODevice::ReadOnly) ? package.readAll() : QByteArray());
    }
    // The answer comes later, as signals, like the daemon's.
    QTimer::singleShot(0, owner, [this, at = path] { owner->finish(at); });
}

const QString packageKit = QStringLiteral("org.freedesktop.PackageKit");

} // namespace

// The installer against a PackageKit stand-in on the private session bus, and
// the whole update road ending there.
class PackageKitInstallerTest : public QObject
{
    Q_OBJECT

private:
    // A named connection of its own, so the fake is a separate peer from the installer's default
    // session connection and calls go through the bus daemon.
    QDBusConnection daemonBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-pk"));
    std::unique_ptr<FakePackageKit> daemon;

    void startDaemon()
    {
        daemon = std::make_unique<FakePackageKit>(daemonBus);
        QVERIFY(daemonBus.registerObject(QStringLiteral("/org/freedesktop/PackageKit"), daemon.get(),
                                         QDBusConnection::ExportAllSlots));
        QVERIFY(daemonBus.registerService(packageKit));
    }
    void stopDaemon()
    {
        // The service name is dropped first so that no new calls find it, then the objects and the
        // fake go.
        daemonBus.unregisterService(packageKit);
        daemonBus.unregisterObject(QStringLiteral("/org/freedesktop/PackageKit"), QDBusConnection::UnregisterTree);
        daemon.reset();
    }

private Q_SLOTS:
    // Fails at once with a hint when no session bus is reachable.
    void initTestCase() { QVERIFY2(daemonBus.isConnected(), "no session bus: run with the x11 tests"); }
    // Runs after every test, including those that never started the daemon.
    void cleanup() { stopDaemon(); }

    void outcomes_data()
    {
        QTest::addColumn<uint>("errorCode");
        QTest::addColumn<uint>("exitCode");
        QTest::addColumn<PackageInstaller::Outcome>("outcome");
        QTest::addColumn<QString>("detail");
        QTest::newRow("installed") << 0u << 1u << PackageInstaller::Outcome::installed << "";
        // Error 48 with exit code 2 counts as cancelled, and the error text becomes the detail.
        QTest::newRow("password prompt dismissed")
            << 48u << 2u << PackageInstaller::Outcome::cancelled << "client did not authorize action";
        QTest::newRow("cancelled") << 0u << 3u << PackageInstaller::Outcome::cancelled << "";
        QTest::newRow("dpkg failed")
            << 29u << 2u << PackageInstaller::Outcome::failed << "dependency problems";
        // Without an ErrorCode signal, the detail is built from the exit code.
        QTest::newRow("failed without a reason") << 0u << 2u << PackageInstaller::Outcome::failed
                                                 << "PackageKit ended with exit code 2";
    }
    void outcomes()
    {
        QFETCH(uint, errorCode);
        QFETCH(uint, exitCode);
        QFETCH(PackageInstaller::Outcome, outcome);
        QFETCH(QString, detail);
        startDaemon();
        daemon->errorCode = errorCode;
        daemon->errorDetails = detail;
        daemon->exitCode = exitCode;

        PackageKitInstaller installer(QDBusConnection::sessionBus());
        QSignalSpy finished(&installer, &PackageInstaller::finished);
        // The file does not have to exist; the fake then records empty contents.
        installer.install(QStringLiteral("/tmp/orvella_0.2.0.deb"));
        // The reply arrives later as signals, so the spy is polled for up to 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(finished.first().at(0).value<PackageInstaller::Outcome>(), outcome);
        QCOMPARE(finished.first().at(1).toString(), detail);
        QCOMPARE(daemon->files, QStringList{QStringLiteral("/tmp/orvella_0.2.0.deb")});
        QCOMPARE(daemon->flags, quint64(0));
        QVERIFY(daemon->hints.contains(QStringLiteral("interactive=true")));
    }

    // No startDaemon here, so nothing owns the PackageKit name on the bus.
    void withoutPackageKitTheInstallerIsUnavailable()
    {
        PackageKitInstaller installer(QDBusConnection::sessionBus());
        QSignalSpy finished(&installer, &PackageInstaller::finished);
        installer.install(QStringLiteral("/tmp/orvella_0.2.0.deb"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(finished.first().at(0).value<PackageInstaller::Outcome>(), PackageInstaller::Outcome::unavailable);

        // Nor without any bus.
        PackageKitInstaller busless(QDBusConnection(QStringLiteral("no such connection")));
        QSignalSpy busless_finished(&busless, &PackageInstaller::finished);
        busless.install(QStringLiteral("/tmp/x.deb"));
        // The outcome must be delivered later, never from inside install().
        QCOMPARE(busless_finished.size(), 0); // never from inside install()
        QTRY_COMPARE(busless_finished.size(), 1);
        QCOMPARE(busless_finished.first().at(0).value<PackageInstaller::Outcome>(),
                 PackageInstaller::Outcome::unavailable);
    }

    void theVerifiedDownloadReachesPackageKit()
    {
        startDaemon();
        UpdaterRig rig;
        const QByteArray package = UpdaterRig::randomPackage();
        // Default signature and real length, with inline notes.
        rig.publish({{QStringLiteral("0.2.0"), package, {}, -1, "<p>New.</p>", {}}});
        PackageKitInstaller installer(QDBusConnection::sessionBus());
        // The PackageKit installer replaces the rig's fake installer.
        Updater &updater = rig.make(&installer);
        QSignalSpy relaunch(&updater, &Updater::relaunchRequested);

        updater.checkForUpdates();
        rig.settles();
        // The first settle leaves the updater waiting for the user, who then chooses to install.
        rig.driver.choose(UpdaterUserDriver::Choice::install);
        rig.settles();
        QTRY_COMPARE_WITH_TIMEOUT(relaunch.size(), 1, 10000);
        QCOMPARE(daemon->files.size(), 1);
        // The path handed to PackageKit must lie inside the updater's downloads folder.
        QVERIFY(daemon->files.first().startsWith(updater.downloadsDir()));
        // The bytes installed equal the bytes published and signed.
        QCOMPARE(daemon->contents.first(), package);
    }
};

QTEST_GUILESS_MAIN(PackageKitInstallerTest)
#include "tst_packagekit_installer.moc"
