/*
 * Decides from window geometry alone whether a wallpaper window is hidden, and where it must sit
 * in the X stacking. covered merges the regions of the windows above it and compares them with the
 * display and the panel-free work area. placement uses opaqueDesktop to find a desktop window that
 * paints its own backdrop, then checks that no managed window lies between that backdrop and the
 * wallpaper.
 */
#include "platform/linux/DesktopOcclusion.h"

namespace orvella {

namespace {
// Nothing left that is wider than a sliver in both directions.
bool onlySlivers(const QRegion &uncovered)
{
    for (const QRect &rect : uncovered) {
        // A strip is ignored when it is thin in either direction: 8 pixels by 1000 counts as a
        // sliver, while 9 by 9 does not.
        if (rect.width() > DesktopOcclusion::slackPixels && rect.height() > DesktopOcclusion::slackPixels)
            return false;
    }
    return true;
}
} // namespace

QRegion DesktopOcclusion::workArea(const QRect &area, const QList<Window> &windows)
{
    QRegion work(area);
    for (const Window &window : windows) {
        if (!window.shown)
            continue;
        for (const QRect &strut : window.struts)
            work -= strut;
    }
    return work;
}

bool DesktopOcclusion::covered(const QRect &display, const QList<Window> &windows)
{
    // An empty display is never reported as covered.
    if (display.isEmpty())
        return false;
    QRegion everything;
    QRegion normal;
    for (const Window &window : windows) {
        if (!window.shown || !window.aboveWallpaper)
            continue;
        // Normal windows count toward both regions, docks only toward the whole, see-through
        // desktop windows toward neither, and popups are never counted.
        switch (window.kind) {
        case Kind::normal:
            normal += window.frame;
            everything += window.frame;
            break;
        case Kind::dock:
            everything += window.frame;
            break;
        case Kind::desktop:
            if (!window.seeThrough)
                everything += window.frame;
            break;
        case Kind::popup:
            break;
        }
    }
    if (onlySlivers(QRegion(display).subtracted(everything)))
        return true;
    // A maximised window leaves the panels' strips uncovered; those strips
    // are the panels', not the wallpaper's.
    const QRegion work = workArea(display, windows);
    // When the panels reserve the whole display, the work area is empty and this test gives false.
    return !work.isEmpty() && onlySlivers(work.subtracted(normal));
}

std::optional<qsizetype> DesktopOcclusion::opaqueDesktop(const QRect &display, const QList<Layer> &stack,
                                                         qsizetype self)
{
    // Scanning from the top down makes the highest matching layer win; the wallpaper's own layer
    // is never picked.
    for (qsizetype i = stack.size() - 1; i >= 0; --i) {
        const Layer &layer = stack.at(i);
        if (i != self && layer.managed && layer.kind == Kind::desktop && layer.opaque
            && layer.frame.intersects(display))
            return i;
    }
    return std::nullopt;
}

std::optional<DesktopOcclusion::Restack> DesktopOcclusion::placement(const QRect &display, const QList<Layer> &stack,
                                                                      qsizetype self)
{
    // An index outside the stack asks for no move.
    if (self < 0 || self >= stack.size())
        return std::nullopt;
    const std::optional<qsizetype> backdrop = opaqueDesktop(display, stack, self);
    // For example, with an opaque desktop at 0, the wallpaper at 1 and an unmanaged window in
    // between, nothing moves. If the wallpaper were at 0 with the backdrop at 1, it would move to
    // Restack{1}.
    bool inPlace = !backdrop || *backdrop < self;
    // Nothing managed may lie between the backdrop (or the bottom) and the
    // wallpaper; other unmanaged windows, our own among them, may.
    const qsizetype floor = backdrop ? *backdrop + 1 : 0;
    for (qsizetype i = floor; inPlace && i < self; ++i)
        inPlace = !stack.at(i).managed;
    if (inPlace)
        return std::nullopt;
    return Restack{backdrop};
}

} // namespace orvella
