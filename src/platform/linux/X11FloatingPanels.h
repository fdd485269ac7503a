#pragma once

#include "platform/FloatingPanels.h"

namespace orvella {

// Floating panels through EWMH/ICCCM hints set on the native window before it
// is mapped. Does nothing on a platform other than xcb.
class X11FloatingPanels final : public FloatingPanels
{
public:
    void prepare(QWindow &window) override;
    bool translucencyAvailable() const override;
};

} // namespace orvella
