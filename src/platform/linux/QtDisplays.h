#pragma once

#include "platform/Displays.h"

class QScreen;

namespace orvella {

// The displays as Qt sees them: system order, primary screen as main. Every
// addition, removal or geometry change within one event-loop turn becomes a
// single displaysChanged().
class QtDisplays final : public Displays
{
    Q_OBJECT
public:
    QtDisplays();

    DisplayList displays() const override;
    std::optional<Display> mainDisplay() const override;

    static Display describe(const QScreen *screen);

private:
    void watch(QScreen *screen);
    void scheduleChanged();

    bool changePending = false;
};

} // namespace orvella
