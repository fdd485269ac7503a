/*
 * Creates the driver and the updater and starts the updater's schedule at once. It relays the
 * updater's can-check value through queued calls and runs the updater's install at quit when the
 * application is about to quit.
 */
#include "shell/UpdaterController.h"

#include "shell/UpdaterUserDriver.h"

#include <QCoreApplication>

namespace orvella {

UpdaterController::UpdaterController(Updater::Services services, Updater::Options options,
                                     std::unique_ptr<UpdaterUserDriver> userDriver, QObject *parent)
    : QObject(parent)
    , driver(std::move(userDriver))
    , standardUpdater(std::make_unique<Updater>(services, std::move(options), *driver))
{
    standardUpdater->start();
    // Every value, the first included, arrives from the event loop.
    connect(standardUpdater.get(), &Updater::canCheckForUpdatesChanged, this,
            &UpdaterController::setCanCheckForUpdates, Qt::QueuedConnection);
    // Queued, so the first value arrives only after the constructor returns and callers have had a
    // chance to connect.
    QMetaObject::invokeMethod(
        this, [this] { setCanCheckForUpdates(standardUpdater->canCheckForUpdates()); }, Qt::QueuedConnection);
    // A package downloaded in the background is installed when Orvella quits.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, standardUpdater.get(), &Updater::applicationWillQuit);
}

UpdaterController::~UpdaterController() = default;

void UpdaterController::checkForUpdates()
{
    standardUpdater->checkForUpdates();
}

void UpdaterController::setCanCheckForUpdates(bool value)
{
    if (value == canCheck)
        return;
    canCheck = value;
    Q_EMIT canCheckForUpdatesChanged(value);
}

} // namespace orvella
