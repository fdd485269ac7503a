#pragma once

#include <QObject>
#include <QString>

namespace orvella {

class DesktopNotifications;
class UserDefaults;
class WallpaperEngine;

// Where the desktop paints its own backdrop, the video can only be seen
// above it, which hides the desktop's icons. The user is told so once, with
// the way to keep the icons and a still picture instead.
class DesktopIconsNotice : public QObject
{
    Q_OBJECT
public:
    // Remembered in the user defaults once the desktop has taken the message.
    static inline const QString shownKey = QStringLiteral("hasShownDesktopIconsNotice");

    DesktopIconsNotice(WallpaperEngine &engine, UserDefaults &defaults, DesktopNotifications &notifications,
                       QObject *parent = nullptr);

    // Shows the message unless it was shown before.
    void show();

    static QString title();
    static QString body();

private:
    UserDefaults &defaults;
    DesktopNotifications &notifications;
};

} // namespace orvella
