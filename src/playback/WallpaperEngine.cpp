/*
 * Maintains one WallpaperWindow per display key and forwards each window's events as engine
 * signals and callbacks. rebuildWindows runs at construction and on every display change. It
 * resizes windows whose frame moved, and when the key set differs it orders out windows of
 * vanished displays and creates windows for new ones with the current suspension and appearance
 * mode. Suspension is a bit set of reasons, and playback resumes only when all of them are lifted.
 */
#include "playback/WallpaperEngine.h"

#include "platform/Displays.h"
#include "platform/SystemAppearance.h"
#include "platform/Trace.h"
#include "platform/WallpaperSurface.h"

#include <QPointer>
#include <QSet>
#include <QStringList>

namespace orvella {
namespace {

QString frameText(const QRect &frame)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

} // namespace

WallpaperEngine::WallpaperEngine(Displays &displays, PlayerFactory &players, WallpaperSurfaceFactory &surfaces,
                                 SystemAppearance &systemAppearance, Clock &clock, QObject *parent)
    : QObject(parent)
    , displays(displays)
    , services{clock, players, surfaces, systemAppearance}
{
    // This runs before the connections, so the initial displays get windows without
    // onScreensChanged being called.
    rebuildWindows();

    connect(&displays, &Displays::displaysChanged, this, &WallpaperEngine::screensChanged);
    connect(&systemAppearance, &SystemAppearance::changed, this, &WallpaperEngine::systemAppearanceChanged);
}


WallpaperEngine::~WallpaperEngine() = default;

QList<WallpaperWindow *> WallpaperEngine::windows() const
{
    // The raw pointers stay owned by windowList; a rebuild that drops a display destroys its
    // window.
    QList<WallpaperWindow *> list;
    list.reserve(qsizetype(windowList.size()));
    for (const auto &window : windowList)
        list.append(window.get());
    return list;
}

WallpaperWindow *WallpaperEngine::window(const QString &screenKey) const
{
    for (const auto &window : windowList) {
        if (window->screenID == screenKey)
            return window.get();
    }
    return nullptr;
}

bool WallpaperEngine::rebuildWindows()
{
    const DisplayList current = displays.displays();
    QSet<QString> newKeys;
    for (const Display &display : current)
        newKeys.insert(display.key);
    QSet<QString> existingKeys;
    for (const auto &window : windowList)
        existingKeys.insert(window->screenID);

    // Frames follow the displays whether or not the set changed.
    for (const Display &display : current) {
        WallpaperWindow *existing = window(display.key);
        // This runs before the key comparison, so a display that only moved or resized is handled
        // without recreating any window.
        if (existing && existing->frame() != display.frame) {
            trace(QStringLiteral("[WallpaperEngine] resizing in place: ") + display.key + QLatin1Char(' ')
                  + frameText(existing->frame()) + QStringLiteral(" -> ") + frameText(display.frame));
            existing->resize(display.frame);
        }
    }

    // The same keys mean nothing to add or drop: the result is false and onScreensChanged is not
    // called.
    if (newKeys == existingKeys)
        return false;

    std::vector<std::unique_ptr<WallpaperWindow>> kept;
    for (auto &window : windowList) {
        // Surviving windows move into kept and leave empty pointers behind; windows of vanished
        // displays are only hidden here.
        if (newKeys.contains(window->screenID))
            kept.push_back(std::move(window));
        else
            window->orderOut();
    }

    for (const Display &display : current) {
        if (existingKeys.contains(display.key))
            continue;
        // Two displays with one key would make a second window; keep the first.
        existingKeys.insert(display.key);
        auto created = std::make_unique<WallpaperWindow>(display, services);
        // New windows take the engine's current state, so a display attached while locked stays
        // paused and the chosen mode applies at once.
        created->setSuspended(isSuspended());
        created->applyAppearanceMode(appearanceMode);
        // The key is captured by value, so the callback reports the display this window was made
        // for.
        created->onEnded = [self = QPointer<WallpaperEngine>(this), key = display.key] {
            if (self && self->onVideoEnded)
                self->onVideoEnded(key);
        };
        connect(created.get(), &WallpaperWindow::gaveUp, this,
                [this, key = display.key] { Q_EMIT videoGaveUp(key); });
        connect(created.get(), &WallpaperWindow::recoveryExhausted, this,
                [this, key = display.key](const QString &path) { Q_EMIT recoveryExhausted(key, path); });
        WallpaperSurface *surface = &created->surface();
        // Only a change to hidden raises desktopIconsHidden; icons coming back emit nothing.
        connect(surface, &WallpaperSurface::desktopIconsHiddenChanged, this, [this, surface] {
            if (surface->hidesDesktopIcons())
                Q_EMIT desktopIconsHidden();
        });
        kept.push_back(std::move(created));
    }

    // Dropped windows are released here, after the new ones exist.
    windowList.swap(kept);
    return true;
}

void WallpaperEngine::screensChanged()
{
    QStringList entries;
    for (const Display &display : displays.displays())
        entries.append(QLatin1Char('"') + display.key + QLatin1Char('=') + frameText(display.frame) + QLatin1Char('"'));
    trace(QStringLiteral("[WallpaperEngine] didChangeScreenParametersNotification: [") + entries.join(QStringLiteral(", "))
          + QLatin1Char(']'));
    // onScreensChanged runs only when the key set changed, not on a frame change alone.
    if (rebuildWindows() && onScreensChanged)
        onScreensChanged();
}

void WallpaperEngine::setWallpaperAppearanceMode(AppAppearance mode)
{
    // The mode is stored so that windows created by later rebuilds get the same mode.
    appearanceMode = mode;
    for (const auto &window : windowList)
        window->applyAppearanceMode(mode);
}

void WallpaperEngine::systemAppearanceChanged()
{
    // With an explicit light or dark mode, system changes are ignored.
    if (appearanceMode != AppAppearance::system)
        return;
    const bool dark = services.systemAppearance.isDark();
    for (const auto &window : windowList)
        window->setDarkAppearance(dark);
}

bool WallpaperEngine::hidesDesktopIcons() const
{
    for (const auto &window : windowList) {
        if (window->surface().hidesDesktopIcons())
            return true;
    }
    return false;
}

void WallpaperEngine::pauseAll()
{
    // This does not touch suspensions, so resumeVisible can start the players again.
    for (const auto &window : windowList)
        window->queuePlayer().pause();
}

void WallpaperEngine::resumeVisible()
{
    for (const auto &window : windowList) {
        if (window->isVisible() && !window->isSuspended())
            window->queuePlayer().play();
    }
}

void WallpaperEngine::suspend(Suspension why)
{
    const bool was = isSuspended();
    // Reasons accumulate as bits: screenLocked then displaysAsleep gives 3, and repeating a reason
    // changes nothing.
    suspensions |= int(why);
    if (!was)
        trace(QStringLiteral("[WallpaperEngine] suspended: nothing plays until unlocked and awake"));
    for (const auto &window : windowList)
        window->setSuspended(true);
}

void WallpaperEngine::lift(Suspension why)
{
    // Lifting a reason that is not held does nothing; from 3, lifting screenLocked leaves 2, which
    // is still suspended.
    if (!(suspensions & int(why)))
        return;
    suspensions &= ~int(why);
    if (isSuspended())
        return;
    trace(QStringLiteral("[WallpaperEngine] resumed"));
    // Each window starts its player if it is visible.
    for (const auto &window : windowList)
        window->setSuspended(false);
}

void WallpaperEngine::reattachPlayers()
{
    for (const auto &window : windowList) {
        // After reattaching, only visible windows outside suspension are told to play.
        window->queuePlayer().reattach();
        if (window->isVisible() && !window->isSuspended())
            window->queuePlayer().play();
    }
}

} // namespace orvella
