#pragma once

#include "platform/DesktopPicture.h"
#include "platform/linux/DesktopEnvironment.h"

namespace orvella {

class ProcessRunner;

// GNOME and its relatives keep one picture for all displays in gsettings:
// GNOME sets both the light and the dark picture, Cinnamon its own schema,
// MATE a plain file name.
class GSettingsDesktopPicture final : public DesktopPicture
{
public:
    GSettingsDesktopPicture(ProcessRunner &runner, DesktopFamily family);

    std::optional<QString> currentPicture(const Display &display) override;
    bool setPicture(const Display &display, const QString &imagePath, QString &error) override;
    // GNOME's dark picture is a place of its own, named after its key.
    PictureSet currentPictures(const Display &display) override;
    bool restorePictures(const Display &display, const PictureSet &pictures, QString &error) override;

private:
    std::optional<QString> read(const QString &key);
    bool write(const QString &key, const QString &imagePath, QString &error);

    ProcessRunner &runner;
    QString schema;
    QString key;
    QString darkKey; // empty where the desktop has no separate dark picture
    bool usesUri = true;
};

} // namespace orvella
