#pragma once

#include "platform/SessionEvents.h"

#include <QObject>

#include <functional>

namespace orvella {

// Two announcements of the session turned into two callbacks, one call per
// announcement, repeated ones too. Registers at construction and stays
// registered for its lifetime; an empty callback does nothing.
class SessionEventObserver : public QObject
{
    Q_OBJECT
protected:
    using Announcement = void (SessionEvents::*)();

    SessionEventObserver(SessionEvents &events, Announcement first, Announcement second,
                         std::function<void()> onFirst, std::function<void()> onSecond, QObject *parent);

    void first() const;
    void second() const;

    const std::function<void()> onFirst;
    const std::function<void()> onSecond;
};

} // namespace orvella
