#include "app/LoginItemPrompt.h"

#include "app/AlertStyle.h"
#include "app/AppIcon.h"
#include "platform/ForegroundWindow.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>

namespace orvella::LoginItemPrompt {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("LoginItemPrompt", text);
}

} // namespace

bool ask(const ForegroundWindow &foreground)
{
    QMessageBox box;
    box.setObjectName(QStringLiteral("loginItemPrompt"));
    box.setWindowTitle(QStringLiteral("Orvella"));
    box.setIconPixmap(AppIcon::icon().pixmap(64, 64));
    box.setText(tr("Launch Orvella at Login?"));
    box.setInformativeText(tr(
        "Orvella runs from the tray. Starting it automatically when you log in keeps your wallpaper rotating "
        "without needing to open it manually. You can change this anytime from the tray menu."));
    QPushButton *launch = box.addButton(tr("Launch at Login"), QMessageBox::AcceptRole);
    box.addButton(tr("Not Now"), QMessageBox::RejectRole);
    box.setDefaultButton(launch);
    AlertStyle::apply(box);
    // Shown over a film or a game, it waits there without taking the keys.
    // Not modal: a modal window is activated by Qt whatever it is told, and
    // no other window of Orvella takes input meanwhile anyway.
    const bool quiet = foreground.isFullScreen();
    box.setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    box.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    box.show();
    if (!quiet) {
        box.raise();
        box.activateWindow();
    }
    loop.exec();
    return box.clickedButton() == launch;
}

} // namespace orvella::LoginItemPrompt
