#pragma once

#include <QDateTime>

namespace orvella {

// Wall-clock time, injected so that time-driven logic can be tested with a fake.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

} // namespace orvella
