/*
 * Checks how PortalSystemAppearance turns desktop settings into a dark or light answer.
 * settingValues feeds darkFromSetting one namespace, key and value at a time. followsThePortal
 * registers FakePortal on the session bus under the portal's service name and object path, drives
 * it with SettingChanged signals, and checks both isDark and the changed signal. FakePortal keeps
 * its settings in a hash keyed by namespace, a space and the key, and both Read and change use
 * that key.
 */
#include "platform/linux/PortalSystemAppearance.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QtTest>

using namespace orvella;

namespace {

// The service name and object path that FakePortal is registered under in followsThePortal.
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnome = QStringLiteral("org.gnome.desktop.interface");
const QString scheme = QStringLiteral("color-scheme");

} // namespace

// The desktop portal's Settings interface as a test controls it.
class FakePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Keyed by namespace, one space, then key. Tests may insert here directly to set a value
    // without sending a signal, as followsThePortal does for the GNOME key.
    QHash<QString, QVariant> values;

    void change(const QString &nameSpace, const QString &key, const QVariant &value)
    {
        values.insert(nameSpace + QLatin1Char(' ') + key, value);
        // Stores the value first, so a Read that follows the signal sees the new value, then
        // broadcasts SettingChanged from the portal path with the value wrapped in a D-Bus variant
        // once.
        QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        QDBusConnection::sessionBus().send(signal);
    }

public Q_SLOTS:
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        const QString name = nameSpace + QLatin1Char(' ') + key;
        if (!values.contains(name)) {
            // An unknown setting gets a D-Bus error reply named NotFound; the empty value returned
            // after it only satisfies the signature.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such setting"));
            return {};
        }
        // Read() answers with the value wrapped in one more variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(values.value(name))));
    }
};

class SystemAppearanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settingValues_data()
    {
        QTest::addColumn<QString>("nameSpace");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected"); // -1: no preference, 0 light, 1 dark
        // Portal values are unsigned: 1 means dark, 2 light and 0 no preference.
        QTest::newRow("portal dark") << appearance << scheme << QVariant(1u) << 1;
        QTest::newRow("portal light") << appearance << scheme << QVariant(2u) << 0;
        QTest::newRow("portal no preference") << appearance << scheme << QVariant(0u) << -1;
        // A value still wrapped in a QDBusVariant has to be unwrapped before it is read.
        QTest::newRow("portal nested variant")
            << appearance << scheme << QVariant::fromValue(QDBusVariant(QVariant(1u))) << 1;
        QTest::newRow("gnome prefer-dark") << gnome << scheme << QVariant(QStringLiteral("prefer-dark")) << 1;
        // GNOME's default counts as light rather than no preference.
        QTest::newRow("gnome default") << gnome << scheme << QVariant(QStringLiteral("default")) << 0;
        // Keys and namespaces other than the colour scheme keys give no answer.
        QTest::newRow("other key") << appearance << QStringLiteral("accent-color") << QVariant(1u) << -1;
        QTest::newRow("other namespace") << QStringLiteral("org.kde.kdeglobals") << scheme << QVariant(1u) << -1;
    }

    void settingValues()
    {
        QFETCH(QString, nameSpace);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        const std::optional<bool> dark = PortalSystemAppearance::darkFromSetting(nameSpace, key, value);
        // Maps the optional to -1, 0 or 1 so that one int column can hold all three outcomes.
        QCOMPARE(dark.has_value() ? int(*dark) : -1, expected);
    }

    void withoutPortalTheDesktopIsLight()
    {
        PortalSystemAppearance system;
        // No FakePortal is registered yet, so this checks the fallback to light.
        QVERIFY(!system.isDark());
    }

    void followsThePortal()
    {
        FakePortal portal;
        // Set to dark before the object under test exists, so isDark being true shows that it
        // reads the value when it starts.
        portal.values.insert(appearance + QStringLiteral(" ") + scheme, 1u);
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerObject(path, &portal, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(service));

        PortalSystemAppearance system;
        QVERIFY(system.isDark());
        QSignalSpy changed(&system, &SystemAppearance::changed);

        portal.change(appearance, scheme, 2u);
        // SettingChanged arrives asynchronously, so the count is polled for up to 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, 10000);
        QVERIFY(!system.isDark());

        // No preference from the portal: GNOME's own key decides.
        portal.values.insert(gnome + QStringLiteral(" ") + scheme, QStringLiteral("prefer-dark"));
        portal.change(appearance, scheme, 0u);
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 2, 10000);
        QVERIFY(system.isDark());

        // A change that keeps the preference is not a switch.
        portal.change(gnome, scheme, QStringLiteral("prefer-dark"));
        // A missing signal cannot be polled for, so the test waits a fixed time and checks that
        // the count has not moved.
        QTest::qWait(300);
        QCOMPARE(changed.size(), 2);

        // Unregistered so that the fake does not stay on the bus for later tests in the same
        // process.
        bus.unregisterService(service);
        bus.unregisterObject(path);
    }
};

QTEST_GUILESS_MAIN(SystemAppearanceTest)
#include "tst_system_appearance.moc"
