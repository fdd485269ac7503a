#pragma once

#include "platform/DesktopPicture.h"

namespace orvella {

class Paths;

// The bare X11 desktop: the picture is drawn into the root window's
// background pixmap over the display's area, and the pixmap is published
// through _XROOTPMAP_ID and ESETROOT_PMAP_ID so that terminals and docks
// with pseudo-transparency follow. The pixmap outlives this process (its
// resources are retained), and the file each display shows is noted on the
// root window so that it can be told later, for as long as the root pixmap
// is still ours. A picture another program put there (a pixmap named by
// those properties) has no file: the display's area of it is copied into
// one in the Orvella folder when it is asked for, so that it can be put
// back. Pixmaps of other programs are never freed.
class RootWindowDesktopPicture final : public DesktopPicture
{
public:
    explicit RootWindowDesktopPicture(Paths &paths);

    std::optional<QString> currentPicture(const Display &display) override;
    bool setPicture(const Display &display, const QString &imagePath, QString &error) override;

    // Where copies of other programs' root pictures go.
    QString copiesDirectory() const;

private:
    Paths &paths;
};

} // namespace orvella
