#pragma once

#include <functional>

namespace orvella {

// Lets the settings side ask the rotation to re-evaluate at once without
// holding the controller. Empty until the rotation controller starts; callers
// invoke it when it is set and do nothing otherwise.
class RotationTrigger
{
public:
    static RotationTrigger &shared();

    std::function<void()> forceTick;
};

} // namespace orvella
