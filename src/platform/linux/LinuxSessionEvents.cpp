/*
 * Turns D-Bus signals from screen savers and logind, together with DPMS samples from the X server,
 * into the SessionEvents lock, unlock, sleep and wake signals. The constructor subscribes to the
 * screen savers on the session bus, to logind's PrepareForSleep on the system bus and
 * asynchronously asks logind for the current session. Once that reply arrives, followSession
 * subscribes to the session's Lock and Unlock. No events are merged, so a lock reported by both a
 * screen saver and logind emits screenLocked once for each report.
 */
#include "platform/linux/LinuxSessionEvents.h"

#include "platform/Trace.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace orvella {
namespace {

const QString login1Service = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString login1Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString login1Session = QStringLiteral("org.freedesktop.login1.Session");

struct ScreenSaverService
{
    const char *service;
    const char *path;
};

// Each screen saver on its canonical object; one announcement, one signal.
constexpr ScreenSaverService screenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
    {"org.xfce.ScreenSaver", "/org/xfce/ScreenSaver"},
};

// X display power is sampled this often; one cheap round trip.
constexpr int dpmsSampleIntervalMs = 2000;

} // namespace

// forX11Display returns null when there is no X display or no DPMS, and the delegated constructor
// then simply skips display-power sampling.
LinuxSessionEvents::LinuxSessionEvents()
    : LinuxSessionEvents(QDBusConnection::sessionBus(), QDBusConnection::systemBus(), DpmsMonitor::forX11Display())
{
}

LinuxSessionEvents::LinuxSessionEvents(QDBusConnection session, QDBusConnection system,
                                       std::unique_ptr<DpmsMonitor> monitor)
    : sessionBus(std::move(session))
    , systemBus(std::move(system))
    , dpms(std::move(monitor))
{
    watchScreenSavers();
    watchLogind();
    // The connections are made before sampling starts; the monitor's first sample was already
    // taken in its own constructor and emits nothing, so no transition is missed.
    if (dpms) {
        connect(dpms.get(), &DpmsMonitor::slept, this, &SessionEvents::screensSlept);
        connect(dpms.get(), &DpmsMonitor::woke, this, &SessionEvents::screensWoke);
        dpms->startSampling(dpmsSampleIntervalMs);
    }
}

LinuxSessionEvents::~LinuxSessionEvents() = default;

void LinuxSessionEvents::watchScreenSavers()
{
    // Without a session bus the screen savers are not followed at all, though logind may still
    // report lock and unlock.
    if (!sessionBus.isConnected()) {
        trace(QStringLiteral("[SessionEvents] no session bus; screen savers are not followed"));
        return;
    }
    for (const ScreenSaverService &saver : screenSavers) {
        const QString service = QString::fromLatin1(saver.service);
        // Naming the service makes Qt accept the signal only from the name's owner.
        sessionBus.connect(service, QString::fromLatin1(saver.path), service, QStringLiteral("ActiveChanged"), this,
                           SLOT(screenSaverActiveChanged(bool)));
    }
}

void LinuxSessionEvents::watchLogind()
{
    if (!systemBus.isConnected()) {
        trace(QStringLiteral("[SessionEvents] no system bus; logind is not followed"));
        return;
    }
    systemBus.connect(login1Service, login1Path, login1Manager, QStringLiteral("PrepareForSleep"), this,
                      SLOT(logindPrepareForSleep(bool)));

    // Lock and Unlock are sent on the session's own object; "auto" names the
    // caller's session (or the user's display session when we are outside one).
    QDBusMessage call = QDBusMessage::createMethodCall(login1Service, login1Path, login1Manager,
                                                       QStringLiteral("GetSession"));
    call << QStringLiteral("auto");
    // The watcher is a child of this object, so a reply that never arrives does not outlive it.
    auto *watcher = new QDBusPendingCallWatcher(systemBus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        // deleteLater defers deletion until the handler has returned, so the reply can still be
        // read below.
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            trace(QStringLiteral("[SessionEvents] no logind session: ") + reply.error().message());
            return;
        }
        // Until this runs, logindSessionPath() is empty and logind's Lock and Unlock are not
        // received.
        followSession(reply.value().path());
    });
}

void LinuxSessionEvents::followSession(const QString &path)
{
    sessionPath = path;
    systemBus.connect(login1Service, path, login1Session, QStringLiteral("Lock"), this, SLOT(logindLock()));
    systemBus.connect(login1Service, path, login1Session, QStringLiteral("Unlock"), this, SLOT(logindUnlock()));
}

void LinuxSessionEvents::screenSaverActiveChanged(bool active)
{
    // Active true means locked and false means unlocked, whichever screen saver sent it.
    if (active)
        Q_EMIT screenLocked();
    else
        Q_EMIT screenUnlocked();
}

void LinuxSessionEvents::logindLock()
{
    Q_EMIT screenLocked();
}

void LinuxSessionEvents::logindUnlock()
{
    Q_EMIT screenUnlocked();
}

void LinuxSessionEvents::logindPrepareForSleep(bool start)
{
    // PrepareForSleep(true) comes before the system suspends and (false) after it resumes, so
    // suspend and DPMS power-down both reach the same pair of signals.
    if (start)
        Q_EMIT screensSlept();
    else
        Q_EMIT screensWoke();
}

} // namespace orvella
