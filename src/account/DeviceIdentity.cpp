/*
 * Supplies the device identifier, name and system version sent to the backend, plus build-time
 * application facts. The identifier prefers a hash of the hardware identity, then one stored in
 * the user defaults, then a fresh random UUID that is stored for next time.
 */
#include "account/DeviceIdentity.h"

#include "account/Characters.h"

#include "platform/DeviceInfo.h"
#include "platform/UserDefaults.h"

#include <QCryptographicHash>
#include <QSysInfo>
#include <QUuid>

namespace orvella {
namespace {
const QString deviceIDKey = QStringLiteral("deviceID");
}

DeviceIdentity::DeviceIdentity(const DeviceInfo &info, UserDefaults &defaults)
    : info(info)
    , defaults(defaults)
{
}

QString DeviceIdentity::identifierFromHardware(const QString &hardwareIdentity)
{
    const QByteArray name = QStringLiteral("com.halvbrook.orvella.device:").toUtf8() + hardwareIdentity.toUtf8();
    QByteArray bytes = QCryptographicHash::hash(name, QCryptographicHash::Sha256).left(16);
    // Sets the version nibble to 5 and the RFC 4122 variant bits, so the hashed bytes form a
    // well-formed version-5 UUID.
    bytes[6] = char((quint8(bytes[6]) & 0x0F) | 0x50);
    bytes[8] = char((quint8(bytes[8]) & 0x3F) | 0x80);
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toLower();
}

QString DeviceIdentity::deviceID() const
{
    // call_once makes concurrent first calls on this const object compute id exactly once; the
    // mutable members hold the result.
    std::call_once(idOnce, [this] {
        const QString hardware = info.hardwareIdentity();
        if (!hardware.isEmpty()) {
            id = identifierFromHardware(hardware);
            return;
        }
        const QVariant stored = defaults.value(deviceIDKey);
        // A stored value is used only if it is a non-empty string; otherwise a new one replaces
        // it.
        if (stored.userType() == QMetaType::QString && !stored.toString().isEmpty()) {
            id = stored.toString().toLower();
            return;
        }
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        defaults.setValue(deviceIDKey, id);
    });
    return id;
}

QString DeviceIdentity::deviceName() const
{
    std::call_once(nameOnce, [this] {
        QString localized = info.localizedHostName();
        if (localized.isEmpty())
            localized = info.networkHostName();
        // Falls back to the network host name when there is no localized one, and keeps at most 80
        // user-perceived characters.
        name = leftCharacters(localized, 80);
    });
    return name;
}

QString DeviceIdentity::formatOSVersion(int major, int minor, int patch)
{
    QString text = QString::number(major) + QLatin1Char('.') + QString::number(minor);
    // For example 14, 2, 0 gives "14.2" and 14, 2, 1 gives "14.2.1".
    if (patch != 0)
        text += QLatin1Char('.') + QString::number(patch);
    return text;
}

QString DeviceIdentity::osVersion() const
{
    const DeviceInfo::OperatingSystem os = info.operatingSystem();
    return formatOSVersion(os.major, os.minor, os.patch);
}

QString DeviceIdentity::osName() const
{
    return info.operatingSystem().name;
}

namespace AppInfo {

QString version()
{
    const QString value = QStringLiteral(ORVELLA_VERSION);
    // An empty build macro falls back to a placeholder version.
    return value.isEmpty() ? QStringLiteral("0.0") : value;
}

QString build()
{
    const QString value = QStringLiteral(ORVELLA_BUILD);
    return value.isEmpty() ? QStringLiteral("0") : value;
}

QString architecture()
{
    return QSysInfo::buildCpuArchitecture();
}

} // namespace AppInfo
} // namespace orvella
