#pragma once

#include "platform/Display.h"

#include <QString>

#include <optional>

namespace orvella {

// The desktop's own wallpaper picture of each display.
class DesktopPicture
{
public:
    virtual ~DesktopPicture() = default;

    // Absolute path of the picture the display shows now, if the desktop can tell.
    virtual std::optional<QString> currentPicture(const Display &display) = 0;

    // Shows the picture at `imagePath` on the display. On failure returns false
    // and puts a description of the fault into `error`.
    virtual bool setPicture(const Display &display, const QString &imagePath, QString &error) = 0;
};

} // namespace orvella
