#pragma once

#include <QString>

#include <mutex>

namespace orvella {

class DeviceInfo;
class UserDefaults;

// The identifier the backend knows this machine by, the name the user knows
// it by, and the system's version. The first two are computed once.
class DeviceIdentity
{
public:
    DeviceIdentity(const DeviceInfo &info, UserDefaults &defaults);

    QString deviceID() const;
    QString deviceName() const;
    QString osVersion() const;
    // The system's name for the client headers, for example "Debian GNU/Linux".
    QString osName() const;

    // The name-based identifier: SHA-256 of the prefixed hardware identity,
    // laid out as a version-5 UUID, lower case.
    static QString identifierFromHardware(const QString &hardwareIdentity);
    // major.minor, plus .patch when the patch is not 0.
    static QString formatOSVersion(int major, int minor, int patch);

private:
    const DeviceInfo &info;
    UserDefaults &defaults;
    mutable std::once_flag idOnce;
    mutable std::once_flag nameOnce;
    mutable QString id;
    mutable QString name;
};

// The application's version and build, fixed by the build.
namespace AppInfo {
QString version();
QString build();
// The processor architecture this build was made for ("x86_64", "arm64", ...).
QString architecture();
} // namespace AppInfo

} // namespace orvella
