#include "platform/linux/LinuxWorkspace.h"

#include "platform/Trace.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace orvella {

LinuxWorkspace::LinuxWorkspace(QDBusConnection connection, OpenUrl open)
    : bus(std::move(connection))
    , openFolder(open ? std::move(open) : OpenUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); }))
{
}

bool LinuxWorkspace::moveToTrash(const QString &path)
{
    // Qt makes the Trash folder but not the data folder above it, and when it
    // cannot make the Trash it moves the file below the working folder
    // instead. Give it the data folder, and take such a move back.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash))
        return false;
    const QFileInfo moved(inTrash);
    if (moved.isAbsolute())
        return true;
    trace(QStringLiteral("[Workspace] no trash folder could be made; ") + path + QStringLiteral(" stays"));
    const QString filesFolder = moved.absolutePath();
    const QString infoFolder = QFileInfo(filesFolder + QStringLiteral("/../info")).absoluteFilePath();
    QFile::rename(moved.absoluteFilePath(), path);
    QFile::remove(infoFolder + QLatin1Char('/') + moved.fileName() + QStringLiteral(".trashinfo"));
    QDir().rmdir(filesFolder);
    QDir().rmdir(infoFolder);
    return false;
}

void LinuxWorkspace::revealInFileManager(const QString &path)
{
    const QFileInfo file(path);
    const QUrl folder = QUrl::fromLocalFile(file.absolutePath());
    const OpenUrl open = openFolder;
    if (!bus.isConnected()) {
        open(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)} << QString();
    // The bus may start a file manager for the call; that can take a while,
    // so nothing waits for it.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [open, folder](QDBusPendingCallWatcher *done) {
        const QDBusPendingReply<> reply = *done;
        if (reply.isError()) {
            trace(QStringLiteral("[Workspace] no file manager showed the file (") + reply.error().name()
                  + QStringLiteral("); opening its folder"));
            open(folder);
        }
        done->deleteLater();
    });
}

} // namespace orvella
