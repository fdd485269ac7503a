#pragma once

#include "platform/DesktopPicture.h"

namespace orvella {

// The bare X11 desktop: the picture is drawn into the root window's
// background pixmap over the display's area, and the pixmap is published
// through _XROOTPMAP_ID and ESETROOT_PMAP_ID so that terminals and docks
// with pseudo-transparency follow. The pixmap outlives this process (its
// resources are retained), and the file each display shows is noted on the
// root window so that it can be told later, for as long as the root pixmap
// is still ours.
class RootWindowDesktopPicture final : public DesktopPicture
{
public:
    std::optional<QString> currentPicture(const Display &display) override;
    bool setPicture(const Display &display, const QString &imagePath, QString &error) override;
};

} // namespace orvella
