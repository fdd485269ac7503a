/*
 * Runs KeychainStore over KeychainCredentialStore against a gnome-keyring daemon that initTestCase
 * starts and cleanupTestCase stops, so every test function goes through the Secret Service on the
 * private session bus. Each test removes what it saved, since saveReadReplaceDelete expects both
 * slots empty at its start.
 */
#include "account/KeychainStore.h"
#include "platform/linux/KeychainCredentialStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QtTest>

using namespace orvella;

// The account's secrets in a real gnome-keyring, started and unlocked by this
// test inside the private D-Bus session of the virtual desktop.
class KeychainStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Without a session bus the daemon has nowhere to register, so the whole case is skipped
        // rather than failed.
        if (!bus.isConnected())
            QSKIP("needs the private D-Bus session of scripts/with-virtual-desktop");
        // HOME must be a test home, because the daemon keeps its keyring files there.
        QVERIFY2(QString::fromLocal8Bit(qgetenv("HOME")).contains(QLatin1String("test-homes")),
                 "the keyring must live in the test's own home");
        keyring.setProgram(QStringLiteral("gnome-keyring-daemon"));
        keyring.setArguments({QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                              QStringLiteral("--components=secrets")});
        keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        keyring.start();
        QVERIFY(keyring.waitForStarted(10000));
        // With --unlock the daemon reads the keyring password from standard input; closing the
        // channel ends that input so it can carry on.
        keyring.write("test-keyring-password");
        keyring.closeWriteChannel();
        // Generous: the daemon creates and unlocks the login keyring first.
        QTRY_VERIFY_WITH_TIMEOUT(bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")), 20000);
    }

    void cleanupTestCase()
    {
        // Only a daemon still running is stopped, with a bounded wait so it does not outlive the
        // case.
        if (keyring.state() != QProcess::NotRunning) {
            keyring.terminate();
            keyring.waitForFinished(5000);
        }
    }

    void saveReadReplaceDelete()
    {
        KeychainCredentialStore credentials;
        KeychainStore store(credentials);
        // Nothing saved reads as an empty optional, not as an empty string.
        QCOMPARE(QCoro::waitFor(store.read(KeychainAccount::access)), std::optional<QString>());

        // The non-ASCII characters check that the value survives the trip through bytes unchanged.
        QVERIFY(QCoro::waitFor(store.save(QStringLiteral("access-1 \u00e9\u2019"), KeychainAccount::access)));
        QVERIFY(QCoro::waitFor(store.save(QStringLiteral("refresh-1"), KeychainAccount::refresh)));
        QCOMPARE(QCoro::waitFor(store.read(KeychainAccount::access)), std::optional<QString>(QStringLiteral("access-1 \u00e9\u2019")));

        // Saving over an existing item replaces its value; the other slot is untouched.
        QVERIFY(QCoro::waitFor(store.save(QStringLiteral("access-2"), KeychainAccount::access)));
        QCOMPARE(QCoro::waitFor(store.read(KeychainAccount::access)), std::optional<QString>(QStringLiteral("access-2")));
        QCOMPARE(QCoro::waitFor(store.read(KeychainAccount::refresh)), std::optional<QString>(QStringLiteral("refresh-1")));

        // A second store object (a later launch) sees the same items.
        KeychainCredentialStore again;
        // A temporary KeychainStore over a fresh credential object still reads what the first
        // store wrote.
        QCOMPARE(QCoro::waitFor(KeychainStore(again).read(KeychainAccount::refresh)),
                 std::optional<QString>(QStringLiteral("refresh-1")));

        QCoro::waitFor(store.delete_(KeychainAccount::access));
        QCOMPARE(QCoro::waitFor(store.read(KeychainAccount::access)), std::optional<QString>());
        QCOMPARE(QCoro::waitFor(store.read(KeychainAccount::refresh)), std::optional<QString>(QStringLiteral("refresh-1")));
        // Deleting what is not there is no error.
        QCoro::waitFor(store.delete_(KeychainAccount::access));
        QCoro::waitFor(store.delete_(KeychainAccount::refresh));
        QCOMPARE(QCoro::waitFor(store.read(KeychainAccount::refresh)), std::optional<QString>());
    }

    void itemsAreTheSpecifiedOnes()
    {
        KeychainCredentialStore credentials;
        QVERIFY(QCoro::waitFor(KeychainStore(credentials).save(QStringLiteral("tok"), KeychainAccount::access)));
        // The access slot lands under this service and account name, holding the UTF-8 bytes of
        // the value.
        QCOMPARE(QCoro::waitFor(credentials.read(QStringLiteral("com.halvbrook.orvella"), QStringLiteral("session-token"))),
                 std::optional<QByteArray>(QByteArray("tok")));
        QCoro::waitFor(KeychainStore(credentials).delete_(KeychainAccount::access));
    }

    void invalidUtf8ReadsAsNothing()
    {
        KeychainCredentialStore credentials;
        // Written through the credential store directly, so KeychainStore's own encoding is
        // bypassed.
        QVERIFY(QCoro::waitFor(credentials.write(QStringLiteral("com.halvbrook.orvella"), QStringLiteral("refresh-token"),
                                                 QByteArray("\xff\xfe broken", 9))));
        // Bytes that are not valid UTF-8 read as no value instead of a garbled string.
        QCOMPARE(QCoro::waitFor(KeychainStore(credentials).read(KeychainAccount::refresh)), std::optional<QString>());
        QCoro::waitFor(KeychainStore(credentials).delete_(KeychainAccount::refresh));
    }

private:
    // Held for the whole case, so the keyring stays up between test functions.
    QProcess keyring;
};

QTEST_GUILESS_MAIN(KeychainStoreTest)
#include "tst_keychain_store.moc"
