/*
 * Gathers this machine's identity, pretty host name and operating system version from Qt,
 * hostnamed on the D-Bus system bus and the os-release and machine-info files.
 * parseEnvironmentFile and parseVersion are pure helpers that the reading methods use on file text
 * and on version strings. Every lookup degrades to an empty or zero result instead of failing.
 */
#include "platform/linux/LinuxDeviceInfo.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

namespace orvella {
namespace {

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives empty text, which the parser turns into an empty map.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 64 KiB are read; anything past that is ignored.
    return file.read(64 * 1024);
}

QString prettyHostNameFromHostnamed()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.hostname1"),
                                                       QStringLiteral("/org/freedesktop/hostname1"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.hostname1") << QStringLiteral("PrettyHostname");
    // Asked once per process; a missing hostnamed must not hold up the start.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Properties.Get returns the value wrapped in a D-Bus variant, which has to be unwrapped
    // before it becomes text.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString().trimmed();
}

} // namespace

QMap<QString, QString> LinuxDeviceInfo::parseEnvironmentFile(const QByteArray &text)
{
    QMap<QString, QString> values;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &rawLine : lines) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without '=' as well as lines that start with '=' and so have an empty key.
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1);
        // Only a value wrapped in a matching pair of quotes is unquoted; a value like "abc' stays
        // exactly as written.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front()) {
            const QChar quote = value.front();
            value = value.mid(1, value.size() - 2);
            // Single-quoted values stay literal, while inside double quotes a backslash keeps the
            // next character: "a \"b\"" gives a "b". A trailing lone backslash is kept.
            if (quote == QLatin1Char('"')) {
                QString unescaped;
                for (qsizetype i = 0; i < value.size(); ++i) {
                    if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size())
                        ++i;
                    unescaped.append(value.at(i));
                }
                value = unescaped;
            }
        }
        // A key that appears again overwrites the earlier one, so the last occurrence wins.
        values.insert(line.left(eq), value);
    }
    return values;
}

void LinuxDeviceInfo::parseVersion(const QString &text, int &major, int &minor, int &patch)
{
    major = minor = patch = 0;
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    // Only the leading numbers count: "24.04" matches 24 and 04, giving 24.4.0, and text that does
    // not start with a digit leaves 0.0.0.
    const QRegularExpressionMatch match = numbers.match(text.trimmed());
    if (!match.hasMatch())
        return;
    major = match.captured(1).toInt();
    // A part that did not match is an empty capture, which toInt turns into 0; a number too large
    // for int also becomes 0.
    minor = match.captured(2).toInt();
    patch = match.captured(3).toInt();
}

QString LinuxDeviceInfo::hardwareIdentity() const
{
    // Empty when Qt cannot find a machine id.
    return QString::fromLatin1(QSysInfo::machineUniqueId()).trimmed();
}

QString LinuxDeviceInfo::localizedHostName() const
{
    // The result is empty when neither hostnamed nor /etc/machine-info names the machine.
    QString name = prettyHostNameFromHostnamed();
    if (name.isEmpty())
        name = parseEnvironmentFile(readSmallFile(QStringLiteral("/etc/machine-info")))
                   .value(QStringLiteral("PRETTY_HOSTNAME"))
                   .trimmed();
    return name;
}

QString LinuxDeviceInfo::networkHostName() const
{
    return QSysInfo::machineHostName();
}

DeviceInfo::OperatingSystem LinuxDeviceInfo::operatingSystem() const
{
    QByteArray text = readSmallFile(QStringLiteral("/etc/os-release"));
    if (text.isEmpty())
        text = readSmallFile(QStringLiteral("/usr/lib/os-release"));
    const QMap<QString, QString> release = parseEnvironmentFile(text);

    OperatingSystem os;
    const QString versionId = release.value(QStringLiteral("VERSION_ID"));
    // NAME and VERSION_ID are used only together; when either is missing, the distribution's name
    // is dropped as well.
    if (!release.value(QStringLiteral("NAME")).isEmpty() && !versionId.isEmpty()) {
        os.name = release.value(QStringLiteral("NAME"));
        parseVersion(versionId, os.major, os.minor, os.patch);
    } else {
        // Rolling distributions carry no version: the kernel's is the one that means something.
        os.name = QStringLiteral("Linux");
        // A kernel string such as "6.1.0-18-amd64" becomes 6.1.0.
        parseVersion(QSysInfo::kernelVersion(), os.major, os.minor, os.patch);
    }
    return os;
}

} // namespace orvella
