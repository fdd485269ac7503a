/*
 * Reports whether the foreground window is full screen from the fullScreen flag a test sets, which
 * is false by default.
 */
#pragma once

#include "platform/ForegroundWindow.h"

namespace orvella {

class FakeForegroundWindow final : public ForegroundWindow
{
public:
    bool isFullScreen() const override { return fullScreen; }
    bool fullScreen = false;
};

} // namespace orvella
