#pragma once

#include "platform/TrayPanel.h"

namespace orvella {

// The tray host's word on its panel, as the test sets it; silent by default.
class FakeTrayPanel final : public TrayPanel
{
public:
    std::optional<bool> isDark(const QRect &) const override { return dark; }

    std::optional<bool> dark;
};

} // namespace orvella
