#pragma once

#include "platform/SessionEvents.h"
#include "platform/linux/DpmsMonitor.h"

#include <QDBusConnection>
#include <QDBusObjectPath>

#include <memory>

namespace orvella {

// Session events from the services a Linux desktop runs:
//  - lock and unlock: ActiveChanged of the screen savers on the session bus
//    (org.freedesktop.ScreenSaver, org.gnome.ScreenSaver, org.xfce.ScreenSaver)
//    and Lock / Unlock of our own logind session on the system bus;
//  - display sleep and wake: logind's PrepareForSleep and the X server's DPMS state.
// Signals are only taken from the owner of each well-known service name.
class LinuxSessionEvents final : public SessionEvents
{
    Q_OBJECT
public:
    // The desktop's own session and system buses, and DPMS on the X display.
    LinuxSessionEvents();
    // Explicit buses (tests run logind's half on a private session bus) and
    // an optional DPMS monitor.
    LinuxSessionEvents(QDBusConnection sessionBus, QDBusConnection systemBus, std::unique_ptr<DpmsMonitor> dpms);
    ~LinuxSessionEvents() override;

    // The logind session whose Lock and Unlock are followed, once known.
    QString logindSessionPath() const { return sessionPath; }

private Q_SLOTS:
    void screenSaverActiveChanged(bool active);
    void logindLock();
    void logindUnlock();
    void logindPrepareForSleep(bool start);

private:
    void watchScreenSavers();
    void watchLogind();
    void followSession(const QString &path);

    QDBusConnection sessionBus;
    QDBusConnection systemBus;
    std::unique_ptr<DpmsMonitor> dpms;
    QString sessionPath;
};

} // namespace orvella
