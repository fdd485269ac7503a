/*
 * Connects two signals of one SessionEvents object to first and second, and each runs its callback
 * if one is set.
 */
#include "rotation/SessionEventObserver.h"

namespace orvella {

SessionEventObserver::SessionEventObserver(SessionEvents &events, Announcement firstAnnouncement,
                                           Announcement secondAnnouncement, std::function<void()> whenFirst,
                                           std::function<void()> whenSecond, QObject *parent)
    : QObject(parent)
    , onFirst(std::move(whenFirst))
    , onSecond(std::move(whenSecond))
{
    // The observer is the connection's context, so Qt removes these connections when the observer
    // is destroyed.
    connect(&events, firstAnnouncement, this, &SessionEventObserver::first);
    connect(&events, secondAnnouncement, this, &SessionEventObserver::second);
}

void SessionEventObserver::first() const
{
    if (onFirst)
        onFirst();
}

void SessionEventObserver::second() const
{
    if (onSecond)
        onSecond();
}

} // namespace orvella
