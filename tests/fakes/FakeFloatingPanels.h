#pragma once

#include "platform/FloatingPanels.h"

#include <QList>
#include <QPointer>
#include <QWindow>

namespace orvella {

// Records which windows were prepared; the test decides whether a compositor runs.
class FakeFloatingPanels final : public FloatingPanels
{
public:
    void prepare(QWindow &window) override { prepared.append(&window); }
    bool translucencyAvailable() const override { return translucent; }

    QList<QPointer<QWindow>> prepared;
    bool translucent = true;
};

} // namespace orvella
