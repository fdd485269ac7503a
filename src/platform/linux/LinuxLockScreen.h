#pragma once

#include "platform/LockScreenSystem.h"
#include "platform/linux/DesktopEnvironment.h"

namespace orvella {

class ProcessRunner;

// Linux desktops have no aerial video slot, no wallpaper agent to restart and
// no per-user login-window picture, so every location is empty. What their
// lock screens show instead:
// - KDE Plasma: a still picture of its own (kscreenlockerrc), set here;
// - GNOME, Cinnamon, MATE: the desktop picture itself (GNOME Shell draws it
//   blurred; its screensaver picture-uri is no longer read), which the
//   desktop picture sync keeps in step;
// - XFCE on Debian (light-locker) and bare window managers: the login
//   manager's screen or a screen saver of their own, out of reach.
class LinuxLockScreen final : public LockScreenSystem
{
public:
    LinuxLockScreen(ProcessRunner &runner, DesktopFamily family);

    LockScreenLocations locations() const override;
    LockScreenPicture picture() const override;
    std::optional<QString> currentStillPicture() override;
    bool setStillPicture(const QString &imagePath, QString &error) override;

    // The argument lists sent to the tools, for one picture URL.
    static QStringList kdeWriteArguments(const QString &imageUrl);
    static QStringList kdeReadArguments();

private:
    ProcessRunner &runner;
    DesktopFamily family;
    QString kdeWriteTool;
    QString kdeReadTool;
};

} // namespace orvella
