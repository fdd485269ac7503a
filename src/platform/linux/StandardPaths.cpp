/*
 * Gives the user's home folder and an application folder under the generic data location. With no
 * writable location, qFatal ends the process.
 */
#include "platform/linux/StandardPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace orvella {

QString StandardPaths::appDataDir() const
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        qFatal("Orvella: no user data folder");
    return base + QStringLiteral("/Orvella");
}

QString StandardPaths::homeDir() const
{
    return QDir::homePath();
}

} // namespace orvella
