#pragma once

#include "platform/DeviceInfo.h"

#include <QMap>

namespace orvella {

// The machine id (/etc/machine-id), the pretty host name (hostnamed or
// /etc/machine-info) and the distribution named by os-release.
class LinuxDeviceInfo final : public DeviceInfo
{
public:
    QString hardwareIdentity() const override;
    QString localizedHostName() const override;
    QString networkHostName() const override;
    OperatingSystem operatingSystem() const override;

    // KEY=value lines with optional shell quotes, as os-release and
    // machine-info write them.
    static QMap<QString, QString> parseEnvironmentFile(const QByteArray &text);
    // "12" -> 12.0.0, "24.04" -> 24.4.0, "6.1.0-18-amd64" -> 6.1.0.
    static void parseVersion(const QString &text, int &major, int &minor, int &patch);
};

} // namespace orvella
