#pragma once

#include "platform/Display.h"

#include <QMap>
#include <QString>

#include <optional>

namespace orvella {

// The desktop's own wallpaper picture of each display.
class DesktopPicture
{
public:
    // Some desktops keep more than one picture for a display: GNOME a light
    // and a dark one, XFCE one per workspace, Plasma one per activity. Each
    // place has a name of the desktop's choosing; the empty name is the one
    // picture of a display that has only one. Values are absolute paths.
    using PictureSet = QMap<QString, QString>;

    virtual ~DesktopPicture() = default;

    // Absolute path of the picture the display shows now, if the desktop can tell.
    virtual std::optional<QString> currentPicture(const Display &display) = 0;

    // Shows the picture at `imagePath` on the display (in every place the
    // display has). On failure returns false and describes the fault in `error`.
    virtual bool setPicture(const Display &display, const QString &imagePath, QString &error) = 0;

    // The picture of each place the display has, where it is a file; an
    // empty path where the desktop is set to show no picture (a plain colour).
    virtual PictureSet currentPictures(const Display &display)
    {
        PictureSet pictures;
        if (const std::optional<QString> current = currentPicture(display))
            pictures.insert(QString(), *current);
        return pictures;
    }

    // Puts each picture back in its own place (an empty path: no picture);
    // places not named are left alone.
    virtual bool restorePictures(const Display &display, const PictureSet &pictures, QString &error)
    {
        const QString picture = pictures.value(QString(), pictures.isEmpty() ? QString() : pictures.first());
        if (picture.isEmpty()) {
            error = QStringLiteral("no picture to put back");
            return false;
        }
        return setPicture(display, picture, error);
    }
};

} // namespace orvella
