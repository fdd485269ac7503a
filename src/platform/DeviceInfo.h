#pragma once

#include <QString>

namespace orvella {

// What the running machine and system say about themselves.
class DeviceInfo
{
public:
    struct OperatingSystem
    {
        QString name; // for example "Debian GNU/Linux"
        int major = 0;
        int minor = 0;
        int patch = 0;
    };

    virtual ~DeviceInfo() = default;

    // A stable identity of the hardware / installation, empty when unreadable.
    // Never sent anywhere as it is; only hashed.
    virtual QString hardwareIdentity() const = 0;
    // The computer's name as the user sees it (the pretty host name); may be empty.
    virtual QString localizedHostName() const = 0;
    // The network host name of the process.
    virtual QString networkHostName() const = 0;
    virtual OperatingSystem operatingSystem() const = 0;
};

} // namespace orvella
