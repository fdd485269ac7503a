#pragma once

#include "platform/LockScreenSystem.h"
#include "platform/linux/DesktopEnvironment.h"

namespace orvella {

class ProcessRunner;

// Linux desktops have no aerial video slot, no wallpaper agent to restart and
// no per-user login-window picture, so every location is empty. What they do
// have is a still picture on the lock screen: GNOME's screensaver picture-uri
// and KDE Plasma's kscreenlockerrc image.
class LinuxLockScreen final : public LockScreenSystem
{
public:
    LinuxLockScreen(ProcessRunner &runner, DesktopFamily family);

    LockScreenLocations locations() const override;
    bool hasStillPicture() const override;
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
