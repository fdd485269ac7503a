#pragma once

#include <QObject>

namespace orvella {

// Lets the settings side ask the rotation to re-evaluate at once without
// holding the controller. The composition root connects it to the rotation
// controller once the rotation runs; until then asking does nothing.
class RotationTrigger : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void forceTick() { Q_EMIT forceTickRequested(); }

Q_SIGNALS:
    void forceTickRequested();
};

} // namespace orvella
