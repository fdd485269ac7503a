/*
 * Tests DeviceIdentity and LinuxDeviceInfo. A device ID is derived from the hardware identity as a
 * version-5 UUID; without hardware identity a random version-4 ID is kept in user defaults. The
 * device name is the pretty name or the host name, cut to 80 characters. The OS version is
 * formatted from parsed numbers. An os-release style file is parsed into a key-value map. The last
 * test runs against the real services of the machine it runs on.
 */
#include "account/DeviceIdentity.h"
#include "fakes/FakeDeviceInfo.h"
#include "fakes/FakeUserDefaults.h"
#include "platform/linux/LinuxDeviceInfo.h"

#include <QRegularExpression>
#include <QtTest>

using namespace orvella;

class DeviceIdentityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void identifierIsTheNameBasedUuidOfTheHardware()
    {
        FakeDeviceInfo info;
        FakeUserDefaults defaults;
        const QString id = DeviceIdentity(info, defaults).deviceID();
        // Worked out independently: SHA-256 of the prefixed identity, version 5 layout.
        QCOMPARE(id, QStringLiteral("645e4c80-7b1c-5ba8-8475-f35152777f99"));
        // The version digit must be 5 and the variant digit one of 8, 9, a or b.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(id)
                    .hasMatch());
        // The same on the next launch; the stored value is neither read nor written.
        defaults.setValue(QStringLiteral("deviceID"), QStringLiteral("11111111-1111-4111-8111-111111111111"));
        QCOMPARE(DeviceIdentity(info, defaults).deviceID(), id);
        // The one value is the test's own; DeviceIdentity added nothing to the defaults.
        QCOMPARE(defaults.values.size(), 1);
    }

    void withoutHardwareIdentityARandomIdentifierIsKept()
    {
        FakeDeviceInfo info;
        // Clearing the hardware identity forces the random fallback.
        info.hardware.clear();
        FakeUserDefaults defaults;
        const QString first = DeviceIdentity(info, defaults).deviceID();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(first)
                    .hasMatch());
        // The random ID is saved to the defaults and returned again by a new DeviceIdentity.
        QCOMPARE(defaults.value(QStringLiteral("deviceID")).toString(), first);
        QCOMPARE(DeviceIdentity(info, defaults).deviceID(), first);

        defaults.setValue(QStringLiteral("deviceID"), QStringLiteral("ABCDEF01-2345-4789-8BCD-EF0123456789"));
        // A stored ID is returned in lower case.
        QCOMPARE(DeviceIdentity(info, defaults).deviceID(), QStringLiteral("abcdef01-2345-4789-8bcd-ef0123456789"));
        // Returned in lower case, stored as it was.
        QCOMPARE(defaults.value(QStringLiteral("deviceID")).toString(), QStringLiteral("ABCDEF01-2345-4789-8BCD-EF0123456789"));
    }

    void deviceName_data()
    {
        QTest::addColumn<QString>("pretty");
        QTest::addColumn<QString>("expected");
        // 79 characters plus the emoji make exactly 80, so the cut falls right after the emoji and
        // keeps all eleven of its units.
        const QString eighty = QString(79, QLatin1Char('a'));
        QTest::newRow("pretty name") << QStringLiteral("Ada\u2019s Workstation") << QStringLiteral("Ada\u2019s Workstation");
        QTest::newRow("no pretty name: host name") << QString() << QStringLiteral("ada-ws");
        // 100 characters are cut to 80.
        QTest::newRow("cut to 80") << QString(100, QLatin1Char('x')) << QString(80, QLatin1Char('x'));
        // The family emoji is seven code points and eleven UTF-16 units, yet one character.
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
        QTest::newRow("emoji counts once") << eighty + family + QStringLiteral("tail") << eighty + family;
    }
    void deviceName()
    {
        QFETCH(QString, pretty);
        QFETCH(QString, expected);
        FakeDeviceInfo info;
        info.prettyName = pretty;
        FakeUserDefaults defaults;
        QCOMPARE(DeviceIdentity(info, defaults).deviceName(), expected);
    }

    void osVersion_data()
    {
        QTest::addColumn<QString>("versionId");
        QTest::addColumn<QString>("expected");
        // The minor number is always shown, and the patch only when it is non-zero: 15.0.0 gives
        // 15.0 while 14.4.1 is kept.
        QTest::newRow("major only") << "12" << "12.0";
        QTest::newRow("zero patch dropped") << "15.0.0" << "15.0";
        QTest::newRow("patch kept") << "14.4.1" << "14.4.1";
        // "04" is read as the number 4, giving 24.4.
        QTest::newRow("leading zero is decimal") << "24.04" << "24.4";
        // The patch here comes out as 0, so only 6.1 is shown.
        QTest::newRow("kernel style") << "6.1.0-18-amd64" << "6.1";
        QTest::newRow("nonsense") << "rolling" << "0.0";
    }
    void osVersion()
    {
        QFETCH(QString, versionId);
        QFETCH(QString, expected);
        FakeDeviceInfo info;
        // parseVersion writes the three numbers into the fake's OS fields.
        LinuxDeviceInfo::parseVersion(versionId, info.os.major, info.os.minor, info.os.patch);
        FakeUserDefaults defaults;
        QCOMPARE(DeviceIdentity(info, defaults).osVersion(), expected);
    }

    void osReleaseParsing()
    {
        // The input mixes a comment, double-quoted, unquoted and single-quoted values, escaped
        // quotes and a line without "=".
        const QByteArray text = "# comment\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n"
                                "PRETTY_HOSTNAME='Ada''s box'\nQUOTED=\"say \\\"hi\\\"\"\nbroken line\n";
        const QMap<QString, QString> values = LinuxDeviceInfo::parseEnvironmentFile(text);
        QCOMPARE(values.value(QStringLiteral("NAME")), QStringLiteral("Debian GNU/Linux"));
        QCOMPARE(values.value(QStringLiteral("VERSION_ID")), QStringLiteral("12"));
        QCOMPARE(values.value(QStringLiteral("ID")), QStringLiteral("debian"));
        // Backslash-escaped quotes inside double quotes become plain quotes.
        QCOMPARE(values.value(QStringLiteral("QUOTED")), QStringLiteral("say \"hi\""));
        // A line without "=" adds no key.
        QVERIFY(!values.contains(QStringLiteral("broken line")));
    }

    void thisMachineAnswers()
    {
        // The real services on this machine: an identity, a name and a system.
        LinuxDeviceInfo info;
        // These checks need a host name and an OS name from the machine running the test.
        QVERIFY(!info.networkHostName().isEmpty());
        QVERIFY(!info.operatingSystem().name.isEmpty());
        FakeUserDefaults defaults;
        DeviceIdentity identity(info, defaults);
        // 36 is the length of a hyphenated UUID: 32 hex digits plus 4 hyphens.
        QCOMPARE(identity.deviceID().size(), 36);
        QVERIFY(!identity.deviceName().isEmpty());
    }
};

QTEST_GUILESS_MAIN(DeviceIdentityTest)
#include "tst_device_identity.moc"
