#pragma once

#include "config/Enumerations.h"

#include <QObject>

namespace orvella {

// Relay from the settings to the wallpaper engine: the settings apply the
// mode the user chose; the composition root connects the engine.
class WallpaperAppearanceTrigger : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void apply(AppAppearance mode) { Q_EMIT applyRequested(mode); }

Q_SIGNALS:
    void applyRequested(orvella::AppAppearance mode);
};

} // namespace orvella
