#pragma once

#include "shell/UpdaterUserDriver.h"

#include <QMessageBox>
#include <QPointer>

#include <memory>

class QWidget;

namespace orvella {

class ForegroundWindow;
class UpdateAvailableDialog;
class UpdateProgressDialog;
class Workspace;

// The updater's own dialogs (Qt Widgets): the offer, the progress, "You're up
// to date!", errors, and the package left for the user when the system has no
// installer to hand it to. None of them is modal: the wallpaper and the tray
// stay usable. A dialog that follows an automatic check does not take the
// focus from a full-screen window.
class UpdateDialogs final : public UpdaterUserDriver
{
    Q_OBJECT
public:
    UpdateDialogs(const ForegroundWindow &foreground, Workspace &workspace, QObject *parent = nullptr);
    ~UpdateDialogs() override;

    void showCheckingForUpdates() override;
    void showUpdateFound(const Offer &offer) override;
    void showUpToDate(const QString &currentVersion) override;
    void showDownloadProgress(qint64 received, qint64 total) override;
    void showInstalling() override;
    void showInstallerUnavailable(const QString &packagePath) override;
    void showError(const QString &message) override;
    void dismissProgress() override;

    // What is on screen, for tests and screenshots.
    UpdateAvailableDialog *offerDialog() const { return offer.get(); }
    UpdateProgressDialog *progressDialog() const { return progress.get(); }
    QMessageBox *messageBox() const { return message; }

private:
    void present(QWidget &window, bool userInitiated);
    UpdateProgressDialog &progressWindow();
    void showMessage(QMessageBox::Icon icon, const QString &text, const QString &informative);

    const ForegroundWindow &foreground;
    Workspace &workspace;
    std::unique_ptr<UpdateAvailableDialog> offer;
    std::unique_ptr<UpdateProgressDialog> progress;
    QPointer<QMessageBox> message;
};

} // namespace orvella
