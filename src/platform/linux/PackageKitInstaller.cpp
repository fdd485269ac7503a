/*
 * Runs one package install through PackageKit as a chain of asynchronous D-Bus calls.
 * CreateTransaction returns a transaction path. startInstall then subscribes to that transaction's
 * ErrorCode and Finished signals, sets hints and sends InstallFiles, and the Finished signal
 * decides the outcome. The `running` flag allows one install at a time. Only finish clears it, and
 * finish also drops the subscriptions and emits `finished`. ErrorCode details are kept so that
 * Finished can say why a transaction failed or was cancelled.
 */
#include "platform/linux/PackageKitInstaller.h"

#include "platform/Trace.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLocale>
#include <QMetaEnum>
#include <QTimer>

namespace orvella {
namespace {

const QString service = QStringLiteral("org.freedesktop.PackageKit");
const QString daemonPath = QStringLiteral("/org/freedesktop/PackageKit");
const QString daemonInterface = QStringLiteral("org.freedesktop.PackageKit");
const QString transactionInterface = QStringLiteral("org.freedesktop.PackageKit.Transaction");

// PackageKit's exit and error numbers that matter here.
constexpr uint exitSuccess = 1;
// Exit 3, or either of these error codes, counts as a cancel rather than a failure, so a refused
// password prompt is not reported as an error.
constexpr uint exitCancelled = 3;
constexpr uint errorTransactionCancelled = 17;
constexpr uint errorNotAuthorized = 48;

// No daemon on the bus (or no bus at all) means there is no PackageKit to use.
bool meansNoPackageKit(const QDBusError &error)
{
    // A missing bus, service, object, interface or method gives `unavailable`; any other error,
    // such as a timeout or a denied access, gives `failed`.
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return true;
    default:
        return false;
    }
}

} // namespace

PackageKitInstaller::PackageKitInstaller(QDBusConnection bus, QObject *parent)
    : PackageInstaller(parent)
    , bus(std::move(bus))
{
}

void PackageKitInstaller::install(const QString &packagePath)
{
    // A second call while one is running is dropped with only a trace and emits nothing.
    if (running) {
        trace(QStringLiteral("[Updater] an install is already running"));
        return;
    }
    running = true;
    // Clearing the previous transaction's error keeps a Finished that arrives without any
    // ErrorCode from reporting stale details.
    lastError.clear();
    lastErrorCode = 0;
    if (!bus.isConnected()) {
        // Always asynchronous, like the bus answer would be.
        QTimer::singleShot(0, this, [this] { finish(Outcome::unavailable, QStringLiteral("no system bus")); });
        return;
    }
    QDBusMessage create = QDBusMessage::createMethodCall(service, daemonPath, daemonInterface,
                                                         QStringLiteral("CreateTransaction"));
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(create), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, packagePath](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *call;
        if (reply.isError()) {
            const QDBusError error = reply.error();
            finish(meansNoPackageKit(error) ? Outcome::unavailable : Outcome::failed, error.message());
            return;
        }
        startInstall(reply.value().path(), packagePath);
    });
}

void PackageKitInstaller::startInstall(const QString &transaction, const QString &packagePath)
{
    transactionPath = transaction;
    // Both subscriptions are made before InstallFiles is sent, so this transaction's signals have
    // a listener from the start.
    bus.connect(service, transactionPath, transactionInterface, QStringLiteral("ErrorCode"), this,
                SLOT(transactionErrorCode(uint,QString)));
    bus.connect(service, transactionPath, transactionInterface, QStringLiteral("Finished"), this,
                SLOT(transactionFinished(uint,uint)));

    // Interactive: the daemon may ask the user (through the desktop's agent)
    // for permission, which it must for a package from outside its sources.
    QDBusMessage hints = QDBusMessage::createMethodCall(service, transactionPath, transactionInterface,
                                                        QStringLiteral("SetHints"));
    hints << QStringList{QStringLiteral("interactive=true"), QStringLiteral("locale=") + QLocale().name()};
    bus.asyncCall(hints);

    QDBusMessage install = QDBusMessage::createMethodCall(service, transactionPath, transactionInterface,
                                                          QStringLiteral("InstallFiles"));
    // No flags: the package is ours, checked against our own key, and not
    // signed for the system's package sources.
    install << QVariant::fromValue(quint64(0)) << QStringList{packagePath};
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(install), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<> reply = *call;
        // An error reply ends the install only while it still runs; if Finished came first,
        // `running` is already false and no second `finished` is emitted.
        if (reply.isError() && running)
            finish(Outcome::failed, reply.error().message());
    });
    trace(QStringLiteral("[Updater] handed ") + packagePath + QStringLiteral(" to PackageKit (") + transactionPath
          + QLatin1Char(')'));
}

void PackageKitInstaller::transactionErrorCode(uint code, const QString &details)
{
    lastErrorCode = code;
    lastError = details;
}

void PackageKitInstaller::transactionFinished(uint exit, uint runtime)
{
    Q_UNUSED(runtime)
    if (!running)
        return;
    // Exit 1 alone means installed. Any other exit becomes `cancelled` when the exit is 3 or an
    // earlier ErrorCode was 48 or 17; otherwise it is `failed`. For example, an exit that is
    // neither 1 nor 3, with error 48 received, gives `cancelled` with the daemon's details.
    if (exit == exitSuccess)
        finish(Outcome::installed, {});
    else if (exit == exitCancelled || lastErrorCode == errorNotAuthorized || lastErrorCode == errorTransactionCancelled)
        finish(Outcome::cancelled, lastError);
    else
        finish(Outcome::failed, lastError.isEmpty() ? QStringLiteral("PackageKit ended with exit code %1").arg(exit)
                                                    : lastError);
}

void PackageKitInstaller::unsubscribe()
{
    // Nothing is subscribed when finish runs before a transaction existed, as with no bus or a
    // failed CreateTransaction.
    if (transactionPath.isEmpty())
        return;
    bus.disconnect(service, transactionPath, transactionInterface, QStringLiteral("ErrorCode"), this,
                   SLOT(transactionErrorCode(uint,QString)));
    bus.disconnect(service, transactionPath, transactionInterface, QStringLiteral("Finished"), this,
                   SLOT(transactionFinished(uint,uint)));
    transactionPath.clear();
}

void PackageKitInstaller::finish(Outcome outcome, const QString &detail)
{
    // Unsubscribing first stops a late signal from this transaction from reaching a later install.
    // `running` is cleared before the emit, so a slot may start a new install at once.
    unsubscribe();
    running = false;
    trace(QStringLiteral("[Updater] PackageKit: ")
          + QLatin1String(QMetaEnum::fromType<Outcome>().valueToKey(static_cast<int>(outcome)))
          + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')')));
    Q_EMIT finished(outcome, detail);
}

} // namespace orvella
