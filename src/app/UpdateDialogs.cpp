/*
 * Drives the updater's dialogs through the UpdaterUserDriver interface. Each show… call picks one
 * of three windows, fills it and puts it on screen through present(). The progress and offer
 * dialogs are built on first use and reused, and their cancel and choice signals are forwarded
 * once to the driver's own signals. The message box is rebuilt for every message and deletes
 * itself when closed. A step that leaves the progress stage hides the progress dialog first, so
 * only the current stage's window stays up.
 */
#include "app/UpdateDialogs.h"

#include "app/AlertStyle.h"
#include "app/AppIcon.h"
#include "app/UpdateAvailableDialog.h"
#include "app/UpdateProgressDialog.h"
#include "platform/ForegroundWindow.h"
#include "platform/Workspace.h"

#include <QFileInfo>
#include <QMessageBox>

namespace orvella {

UpdateDialogs::UpdateDialogs(const ForegroundWindow &foregroundWindow, Workspace &fileManager, QObject *parent)
    : UpdaterUserDriver(parent)
    , foreground(foregroundWindow)
    , workspace(fileManager)
{
}

UpdateDialogs::~UpdateDialogs()
{
    // The message box deletes itself when closed, and the QPointer then reads null, so this only
    // removes a box that is still open.
    delete message;
}

void UpdateDialogs::present(QWidget &window, bool userInitiated)
{
    // Found by an automatic check while a film or game fills the screen: the
    // dialog waits behind the focus instead of taking it.
    window.setAttribute(Qt::WA_ShowWithoutActivating, !userInitiated && foreground.isFullScreen());
    // The attribute is set again on every call, so a window once shown quietly is activated
    // normally the next time the user asks for it.
    window.show();
    window.raise();
    // Activation follows the attribute just set: a quiet show leaves the focus with the
    // full-screen window.
    if (!window.testAttribute(Qt::WA_ShowWithoutActivating))
        window.activateWindow();
}

UpdateProgressDialog &UpdateDialogs::progressWindow()
{
    // Built once, and the cancelled forwarding is connected only here, so reusing the dialog never
    // doubles the signal.
    if (!progress) {
        progress = std::make_unique<UpdateProgressDialog>();
        connect(progress.get(), &UpdateProgressDialog::cancelled, this, &UpdaterUserDriver::cancelled);
    }
    return *progress;
}

void UpdateDialogs::showCheckingForUpdates()
{
    // Any leftover message is closed before checking begins. The check is treated as
    // user-initiated, so the progress window may take the focus.
    if (message)
        message->close();
    progressWindow().showChecking();
    present(*progress, true);
}

void UpdateDialogs::showUpdateFound(const Offer &found)
{
    dismissProgress();
    // Reused across offers: setOffer refreshes the contents, and the choiceMade connection is made
    // only once.
    if (!offer) {
        offer = std::make_unique<UpdateAvailableDialog>();
        connect(offer.get(), &UpdateAvailableDialog::choiceMade, this, &UpdaterUserDriver::choiceMade);
    }
    offer->setOffer(found);
    // An automatic check over a full-screen window shows the offer without activating it.
    present(*offer, found.userInitiated);
}

void UpdateDialogs::showUpToDate(const QString &currentVersion)
{
    dismissProgress();
    showMessage(QMessageBox::Information, tr("You're up to date!"),
                tr("Orvella %1 is currently the newest version available.").arg(currentVersion));
}

void UpdateDialogs::showDownloadProgress(qint64 received, qint64 total)
{
    UpdateProgressDialog &window = progressWindow();
    // Visibility is read before the update so that only the first progress report presents the
    // window. Later reports just refresh it, without raising it or taking the focus on every
    // chunk.
    const bool wasShown = window.isVisible();
    window.showDownloading(received, total);
    if (!wasShown)
        present(window, true);
}

void UpdateDialogs::showInstalling()
{
    UpdateProgressDialog &window = progressWindow();
    window.showInstalling();
    if (!window.isVisible())
        present(window, true);
}

void UpdateDialogs::showInstallerUnavailable(const QString &packagePath)
{
    dismissProgress();
    // The text names only the file, while the file manager gets the absolute path, so the reveal
    // does not depend on the current directory.
    const QFileInfo package(packagePath);
    showMessage(QMessageBox::Information, tr("The update is ready to install"),
                tr("Orvella could not find PackageKit, which it uses to install updates on this system. "
                   "The verified package %1 is shown in the file manager: install it with your "
                   "software manager, or with \"sudo apt install ./%1\" in its folder.")
                    .arg(package.fileName()));
    workspace.revealInFileManager(package.absoluteFilePath());
}

void UpdateDialogs::showError(const QString &text)
{
    dismissProgress();
    showMessage(QMessageBox::Warning, tr("Update Error"), text);
}

void UpdateDialogs::dismissProgress()
{
    if (progress)
        progress->hide();
}

void UpdateDialogs::showMessage(QMessageBox::Icon icon, const QString &text, const QString &informative)
{
    // Each new box replaces any earlier one, so at most one message is on screen.
    delete message;
    message = new QMessageBox;
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->setObjectName(QStringLiteral("updateMessage"));
    message->setWindowTitle(tr("Software Update"));
    // Information messages show the app icon at 64 by 64 instead of the standard icon; warnings
    // keep the standard icon.
    if (icon == QMessageBox::Information)
        message->setIconPixmap(AppIcon::icon().pixmap(64, 64));
    else
        message->setIcon(icon);
    message->setText(text);
    message->setInformativeText(informative);
    message->setStandardButtons(QMessageBox::Ok);
    // Non-modal, so the rest of the app stays usable while the message is open.
    message->setWindowModality(Qt::NonModal);
    AlertStyle::apply(*message);
    present(*message, true);
}

} // namespace orvella
