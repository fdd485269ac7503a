#pragma once

#include "platform/DesktopPicture.h"

#include <QStringList>

namespace orvella {

class ProcessRunner;

// XFCE keeps a picture per monitor and workspace in the xfce4-desktop channel
// ("/backdrop/screen0/monitor<connector>/workspace<n>/last-image"). Every
// workspace of the display's monitor gets the picture; each property is a
// place of its own, so every workspace gets its own picture back.
class XfconfDesktopPicture final : public DesktopPicture
{
public:
    explicit XfconfDesktopPicture(ProcessRunner &runner);

    std::optional<QString> currentPicture(const Display &display) override;
    bool setPicture(const Display &display, const QString &imagePath, QString &error) override;
    PictureSet currentPictures(const Display &display) override;
    bool restorePictures(const Display &display, const PictureSet &pictures, QString &error) override;

    // The last-image properties among `properties` that belong to the display.
    static QStringList imageProperties(const QStringList &properties, const Display &display);

private:
    QStringList listProperties();
    std::optional<QString> read(const QString &property);
    bool write(const QString &property, const QString &imagePath);

    ProcessRunner &runner;
};

} // namespace orvella
