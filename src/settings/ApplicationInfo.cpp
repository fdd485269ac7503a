#include "settings/ApplicationInfo.h"

#include "account/DeviceIdentity.h"

#include <QGuiApplication>

namespace orvella {

ApplicationInfo ApplicationInfo::ofThisBuild()
{
    return ApplicationInfo{.displayName = QGuiApplication::applicationDisplayName(),
                           .name = QCoreApplication::applicationName(),
                           .version = AppInfo::version(),
                           .rightsNotice = QString::fromUtf8(ORVELLA_RIGHTS_NOTICE)};
}

QString ApplicationInfo::shownName() const
{
    if (!displayName.isEmpty())
        return displayName;
    if (!name.isEmpty())
        return name;
    return QStringLiteral("Orvella");
}

QString ApplicationInfo::shownVersion() const
{
    return version.isEmpty() ? QStringLiteral("\u2014") : version;
}

} // namespace orvella
