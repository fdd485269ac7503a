#pragma once

#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QUrl>

#include <functional>

namespace orvella {

// The freedesktop trash (QFile::moveToTrash) and the file manager's
// org.freedesktop.FileManager1 ShowItems on the session bus; where no file
// manager answers that, the folder is opened with the desktop's handler.
class LinuxWorkspace final : public Workspace
{
public:
    using OpenUrl = std::function<bool(const QUrl &url)>;

    // Without `openFolder`, QDesktopServices opens it.
    explicit LinuxWorkspace(QDBusConnection bus = QDBusConnection::sessionBus(), OpenUrl openFolder = {});

    bool moveToTrash(const QString &path) override;
    void revealInFileManager(const QString &path) override;

private:
    QDBusConnection bus;
    OpenUrl openFolder;
};

} // namespace orvella
