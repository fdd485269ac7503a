#pragma once

#include <QObject>
#include <QString>

namespace orvella {

// What the updater shows the user and what the user answers. The updater
// decides what to show when; the driver only presents it (dialogs in the
// application, a recorder in tests). Every show replaces what the driver
// showed before, except that an error or a result leaves the progress closed.
class UpdaterUserDriver : public QObject
{
    Q_OBJECT
public:
    enum class Choice { install, remindLater, skip };
    Q_ENUM(Choice)

    // A newer version, as the dialog presents it.
    struct Offer
    {
        QString version;        // shown to the user
        QString currentVersion;
        QString releaseNotes;   // plain text
        bool userInitiated = false;
    };

    using QObject::QObject;
    ~UpdaterUserDriver() override = default;

    // A check the user asked for is running; it can be cancelled.
    virtual void showCheckingForUpdates() = 0;
    // A newer version: install, remind later or skip it.
    virtual void showUpdateFound(const Offer &offer) = 0;
    // A check the user asked for found nothing newer.
    virtual void showUpToDate(const QString &currentVersion) = 0;
    // The package is downloading; `total` is -1 when unknown. Cancellable.
    virtual void showDownloadProgress(qint64 received, qint64 total) = 0;
    // The package is with the system's installer.
    virtual void showInstalling() = 0;
    // The system has no installer Orvella can use; the verified package
    // waits at `packagePath` for the user to install it.
    virtual void showInstallerUnavailable(const QString &packagePath) = 0;
    virtual void showError(const QString &message) = 0;
    // Closes the progress, if shown.
    virtual void dismissProgress() = 0;

Q_SIGNALS:
    void choiceMade(orvella::UpdaterUserDriver::Choice choice);
    // The user cancelled the check or the download.
    void cancelled();
};

} // namespace orvella
