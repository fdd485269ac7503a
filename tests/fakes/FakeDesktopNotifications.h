#pragma once

#include "platform/DesktopNotifications.h"

#include <QStringList>

namespace orvella {

// Records the titles it was given; a test can say no server runs.
class FakeDesktopNotifications final : public DesktopNotifications
{
public:
    bool notify(const QString &title, const QString &) override
    {
        if (!serverRuns)
            return false;
        titles.append(title);
        return true;
    }

    bool serverRuns = true;
    QStringList titles;
};

} // namespace orvella
