/*
 * Shows a desktop notification, at most once, saying that desktop icons are hidden while a video
 * plays, and records in the user defaults that it was delivered. The constructor links show() to
 * the engine's desktopIconsHidden signal and also calls show() at once when the engine already
 * hides the icons, so that a state reached before construction is not missed.
 */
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
    // Once the key is stored as true, every later signal is ignored.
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
    return tr("Your desktop paints its own background, so the video plays above it: clicks still reach the "
              "desktop, but its icons are hidden. To keep the icons and a still of the video, quit Orvella "
              "from the tray (desktop picture sync keeps the still).");
}

} // namespace orvella
