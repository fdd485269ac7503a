/*
 * Returns one process-wide trigger, built on first use.
 */
#include "rotation/RotationTrigger.h"

namespace orvella {

RotationTrigger &RotationTrigger::shared()
{
    static RotationTrigger trigger;
    return trigger;
}

} // namespace orvella
