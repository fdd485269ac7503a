/*
 * Reports the screens Qt knows as Display values and folds screen additions, removals, primary
 * changes and geometry changes into one queued displaysChanged(). The constructor watches the
 * screens present at start and each one added later. scheduleChanged() coalesces signals with the
 * changePending flag and a zero-delay timer. describe() builds one Display from one QScreen.
 */
#include "platform/linux/QtDisplays.h"

#include "platform/ScreenKey.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace orvella {

QtDisplays::QtDisplays()
{
    const auto screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watch(screen);
        scheduleChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &QtDisplays::scheduleChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &QtDisplays::scheduleChanged);
}

void QtDisplays::watch(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &QtDisplays::scheduleChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &QtDisplays::scheduleChanged);
}

void QtDisplays::scheduleChanged()
{
    // Example: a screen is added and fires two geometry signals in the same turn; the first call
    // sets the flag and queues the timer, the other two return here.
    if (changePending)
        return;
    changePending = true;
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before emitting, so a change caused by a receiver of
        // displaysChanged() schedules a fresh emission.
        changePending = false;
        Q_EMIT displaysChanged();
    });
}

Display QtDisplays::describe(const QScreen *screen)
{
    Display display;
    const QString connector = screen->name();
    // A screen with a connector name gets the connector's key; one without gets
    // unknownScreenKey(). The display name is the model, else the connector.
    display.key = connector.isEmpty() ? unknownScreenKey(screen) : screenKeyForConnector(connector);
    const QString model = screen->model();
    display.name = model.isEmpty() ? connector : model;
    display.frame = screen->geometry();
    display.visibleFrame = screen->availableGeometry();
    display.devicePixelRatio = screen->devicePixelRatio();
    return display;
}

DisplayList QtDisplays::displays() const
{
    DisplayList list;
    const auto screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        list.append(describe(screen));
    return list;
}

std::optional<Display> QtDisplays::mainDisplay() const
{
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        return describe(primary);
    return std::nullopt;
}

} // namespace orvella
