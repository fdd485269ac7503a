/*
 * A DeviceInfo whose identity, host names and operating system are public fields returned as they
 * stand, so a test can set each value before the code under test reads it.
 */
#pragma once

#include "platform/DeviceInfo.h"

namespace orvella {

class FakeDeviceInfo final : public DeviceInfo
{
public:
    QString hardwareIdentity() const override { return hardware; }
    QString localizedHostName() const override { return prettyName; }
    QString networkHostName() const override { return hostName; }
    OperatingSystem operatingSystem() const override { return os; }

    QString hardware = QStringLiteral("4C4C4544-0042-3510-8051-B7C04F4B4E32");
    QString prettyName = QStringLiteral("Ada\u2019s Workstation");
    QString hostName = QStringLiteral("ada-ws");
    OperatingSystem os{QStringLiteral("Debian GNU/Linux"), 12, 0, 0};
};

} // namespace orvella
