#pragma once

#include "platform/PackageInstaller.h"

#include <QDBusConnection>

namespace orvella {

// Installs a package file through PackageKit on the system bus
// (InstallFiles, interactive), so the desktop's own authentication agent asks
// for the password. Without PackageKit on the bus the outcome is
// `unavailable`. The bus is a constructor argument, so tests run a fake
// daemon on their private session bus.
class PackageKitInstaller final : public PackageInstaller
{
    Q_OBJECT
public:
    explicit PackageKitInstaller(QDBusConnection bus = QDBusConnection::systemBus(), QObject *parent = nullptr);

    void install(const QString &packagePath) override;

private Q_SLOTS:
    void transactionErrorCode(uint code, const QString &details);
    void transactionFinished(uint exit, uint runtime);

private:
    void startInstall(const QString &transaction, const QString &packagePath);
    void finish(Outcome outcome, const QString &detail);
    void unsubscribe();

    QDBusConnection bus;
    QString transactionPath;
    QString lastError;
    uint lastErrorCode = 0;
    bool running = false;
};

} // namespace orvella
