#pragma once

#include "platform/DesktopPicture.h"

#include <functional>

namespace orvella {

// KDE Plasma: each screen's desktop containment gets the picture through the
// shell's scripting interface (org.kde.PlasmaShell.evaluateScript), matched to
// the display by its geometry.
class PlasmaDesktopPicture final : public DesktopPicture
{
public:
    // Runs a script in the shell; returns its printed output, or false and an error.
    using Evaluate = std::function<bool(const QString &script, QString &output, QString &error)>;

    // Without an evaluator the session bus is used.
    explicit PlasmaDesktopPicture(Evaluate evaluate = {});

    std::optional<QString> currentPicture(const Display &display) override;
    bool setPicture(const Display &display, const QString &imagePath, QString &error) override;

    static QString setScript(const Display &display, const QString &imageUrl);
    static QString readScript(const Display &display);
    static bool evaluateOverDBus(const QString &script, QString &output, QString &error);

private:
    Evaluate evaluate;
};

} // namespace orvella
