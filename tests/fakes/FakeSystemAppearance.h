/*
 * Holds a dark-mode flag, and set() emits changed() only when the value really changes.
 */
#pragma once

#include "platform/SystemAppearance.h"

namespace orvella {

class FakeSystemAppearance final : public SystemAppearance
{
    Q_OBJECT
public:
    bool isDark() const override { return dark; }
    void set(bool value)
    {
        if (dark == value)
            return;
        dark = value;
        Q_EMIT changed();
    }

    // Writing `dark` directly changes the answer without emitting changed().
    bool dark = false;
};

} // namespace orvella
