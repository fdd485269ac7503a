#pragma once

#include "shell/Updater.h"

#include <QObject>

#include <memory>

namespace orvella {

class UpdaterUserDriver;

// Owns the updater and its user interface for the life of the process,
// starts the updater at once, and republishes whether a check may start now,
// so that the tray menu and the settings can offer "Check for Updates…".
class UpdaterController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
public:
    UpdaterController(Updater::Services services, Updater::Options options,
                      std::unique_ptr<UpdaterUserDriver> userDriver, QObject *parent = nullptr);
    ~UpdaterController() override;

    // False until the updater reports its first value (on a later turn of
    // the event loop), then the updater's own.
    bool canCheckForUpdates() const { return canCheck; }

    // A check with the updater's own dialogs, whatever it finds.
    void checkForUpdates();

    // The automatic-check and automatic-download settings and the last check date.
    Updater &updater() { return *standardUpdater; }
    const Updater &updater() const { return *standardUpdater; }

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheckForUpdates);

private:
    void setCanCheckForUpdates(bool value);

    const std::unique_ptr<UpdaterUserDriver> driver;
    const std::unique_ptr<Updater> standardUpdater;
    bool canCheck = false;
};

} // namespace orvella
