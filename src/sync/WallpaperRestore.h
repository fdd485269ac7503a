#pragma once

#include <QStringList>

namespace orvella {

struct PlatformServices;

// Puts back the user's own desktop pictures and lock screen, as the
// settings' two restore buttons do, with the platform's services passed in:
// it works whether or not Orvella runs, since everything it needs is on disk.
class WallpaperRestore
{
public:
    // Restores what was remembered and answers one line per thing restored,
    // or "Nothing to restore".
    static QStringList run(PlatformServices &services);
};

} // namespace orvella
