#include "playback/DesktopIconsNotice.h"

#include "platform/DesktopNotifications.h"
#include "platform/UserDefaults.h"
#include "playback/WallpaperEngine.h"

namespace orvella {

DesktopIconsNotice::DesktopIconsNotice(WallpaperEngine &engine, UserDefaults &defaults,
                                       DesktopNotifications &notifications, QObject *parent)
    : QObject(parent)
    , defaults(defaults)
    , notifications(notifications)
{
    connect(&engine, &WallpaperEngine::desktopIconsHidden, this, &DesktopIconsNotice::show);
    if (engine.hidesDesktopIcons())
        show();
}

void DesktopIconsNotice::show()
{
    if (defaults.boolValue(shownKey))
        return;
    // Not remembered when no notification service took it: the next time may find one.
    if (notifications.notify(title(), body()))
        defaults.setValue(shownKey, true);
}

QString DesktopIconsNotice::title()
{
    return tr("Desktop icons are hidden while a video plays");
}

QString DesktopIconsNotice::body()
{
    return tr("Your desktop paints its own background over the wallpaper, so Orvella shows the video above it. "
              "Clicks still reach the desktop, but its icons cannot be seen. To keep the icons with a still "
              "picture of the video instead, quit Orvella from the tray: with desktop picture sync on, the "
              "desktop keeps showing that picture.");
}

} // namespace orvella
