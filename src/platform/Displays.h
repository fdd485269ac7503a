#pragma once

#include "platform/Display.h"

#include <QObject>

#include <optional>

namespace orvella {

// The connected displays in system order, and a notification when the set or
// a geometry changes (coalesced into one per event-loop turn).
class Displays : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Displays() override = default;

    virtual DisplayList displays() const = 0;
    // The display that holds the menu bar / primary output; empty with no displays.
    virtual std::optional<Display> mainDisplay() const = 0;

Q_SIGNALS:
    void displaysChanged();
};

} // namespace orvella
