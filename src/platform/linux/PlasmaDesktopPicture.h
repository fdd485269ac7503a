#pragma once

#include "platform/DesktopPicture.h"

#include <functional>

namespace orvella {

// KDE Plasma: each screen's desktop containment gets the picture through the
// shell's scripting interface (org.kde.PlasmaShell.evaluateScript), matched to
// the display by its geometry. Only the current activity's containment is
// set: the others have no screen to match until they are current, so they
// keep their own picture until then. Each containment is a place of its own
// (named by its id), so each gets its own picture back.
class PlasmaDesktopPicture final : public DesktopPicture
{
public:
    // Runs a script in the shell; returns its printed output, or false and an error.
    using Evaluate = std::function<bool(const QString &script, QString &output, QString &error)>;

    // Without an evaluator the session bus is used.
    explicit PlasmaDesktopPicture(Evaluate evaluate = {});

    std::optional<QString> currentPicture(const Display &display) override;
    bool setPicture(const Display &display, const QString &imagePath, QString &error) override;
    PictureSet currentPictures(const Display &display) override;
    bool restorePictures(const Display &display, const PictureSet &pictures, QString &error) override;

    static QString setScript(const Display &display, const QString &imageUrl);
    static QString readScript(const Display &display);
    // Prints "<containment id> <image URL>" for the display's containment.
    static QString readPlacesScript(const Display &display);
    // Sets each containment named by id (any activity) to its picture URL.
    static QString restoreScript(const QMap<QString, QString> &imageUrlById);
    static bool evaluateOverDBus(const QString &script, QString &output, QString &error);

private:
    Evaluate evaluate;
};

} // namespace orvella
