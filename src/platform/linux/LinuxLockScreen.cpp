/*
 * Reports what each Linux desktop's lock screen can show, and reads or sets KDE Plasma's lock
 * screen picture through the kreadconfig and kwriteconfig tools. The constructor looks up those
 * tools once, and only for KDE; picture(), currentStillPicture and setStillPicture all depend on
 * whether they were found. The other desktops either show their desktop picture or show nothing
 * that can be set from here.
 */
#include "platform/linux/LinuxLockScreen.h"

#include "platform/ProcessRunner.h"

#include <QStandardPaths>
#include <QUrl>

namespace orvella {

namespace {

bool succeeded(const ProcessResult &result)
{
    return result.started && !result.crashed && result.exitCode == 0;
}

QStringList kdeGroups()
{
    // Selects the Image key of the Greeter / Wallpaper / org.kde.image / General group path in
    // kscreenlockerrc; the write arguments add the value as the last argument.
    return {QStringLiteral("--file"), QStringLiteral("kscreenlockerrc"), QStringLiteral("--group"),
            QStringLiteral("Greeter"),  QStringLiteral("--group"),       QStringLiteral("Wallpaper"),
            QStringLiteral("--group"),  QStringLiteral("org.kde.image"), QStringLiteral("--group"),
            QStringLiteral("General"),  QStringLiteral("--key"),         QStringLiteral("Image")};
}

QString firstExecutable(const QStringList &names)
{
    // Names are tried in order, so version 6 of a tool wins over version 5 when both are
    // installed; no match gives an empty path.
    for (const QString &name : names) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace

LinuxLockScreen::LinuxLockScreen(ProcessRunner &runner, DesktopFamily family)
    : runner(runner)
    , family(family)
{
    if (family == DesktopFamily::kde) {
        kdeWriteTool = firstExecutable({QStringLiteral("kwriteconfig6"), QStringLiteral("kwriteconfig5")});
        kdeReadTool = firstExecutable({QStringLiteral("kreadconfig6"), QStringLiteral("kreadconfig5")});
    }
}

LockScreenLocations LinuxLockScreen::locations() const
{
    return {};
}

LockScreenPicture LinuxLockScreen::picture() const
{
    switch (family) {
    case DesktopFamily::kde:
        // Only the write tool decides this, so KDE with no read tool still reports a still picture
        // while currentStillPicture returns no value.
        return kdeWriteTool.isEmpty() ? LockScreenPicture::none : LockScreenPicture::stillPicture;
    case DesktopFamily::gnome:
    case DesktopFamily::cinnamon:
    case DesktopFamily::mate:
        return LockScreenPicture::desktopPicture;
    case DesktopFamily::xfce:
    case DesktopFamily::other:
        break;
    }
    return LockScreenPicture::none;
}

QStringList LinuxLockScreen::kdeWriteArguments(const QString &imageUrl)
{
    return kdeGroups() + QStringList{imageUrl};
}

QStringList LinuxLockScreen::kdeReadArguments()
{
    return kdeGroups();
}

std::optional<QString> LinuxLockScreen::currentStillPicture()
{
    if (family != DesktopFamily::kde || kdeReadTool.isEmpty())
        return std::nullopt;
    const ProcessResult result = runner.run(kdeReadTool, kdeReadArguments());
    if (!succeeded(result))
        return std::nullopt;
    const QString value = QString::fromUtf8(result.standardOutput).trimmed();
    // Unset: the lock screen shows Plasma's default picture.
    if (value.isEmpty())
        return QString();
    const QString path = localPathFromPicture(value);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool LinuxLockScreen::setStillPicture(const QString &imagePath, QString &error)
{
    // An empty image path writes an empty value instead of a file URL.
    const QString url = imagePath.isEmpty() ? QString() : QUrl::fromLocalFile(imagePath).toString(QUrl::FullyEncoded);
    ProcessResult result;
    if (family == DesktopFamily::kde && !kdeWriteTool.isEmpty())
        result = runner.run(kdeWriteTool, kdeWriteArguments(url));
    else {
        error = QStringLiteral("this desktop has no lock screen picture");
        return false;
    }
    if (!succeeded(result)) {
        // The exit code goes into the message even when the tool never started or crashed.
        error = QStringLiteral("the lock screen picture could not be set (status %1)").arg(result.exitCode);
        return false;
    }
    return true;
}

} // namespace orvella
