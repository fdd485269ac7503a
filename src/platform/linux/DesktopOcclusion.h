#pragma once

#include <QList>
#include <QRect>
#include <QRegion>

#include <optional>

namespace orvella {

// How the other windows of a desktop relate to one wallpaper window: whether
// together they hide it, and where in the stacking it belongs. Plain
// geometry in root-window pixels, so the rules are tested without a server.
class DesktopOcclusion
{
public:
    // What a window is to the wallpaper. `normal` covers application
    // windows and their dialogs; `popup` menus, tooltips and notifications,
    // which come and go and never count.
    enum class Kind { normal, dock, desktop, popup };

    // A managed window on the desktop.
    struct Window
    {
        QRect frame;           // with the window manager's decorations
        Kind kind = Kind::normal;
        bool shown = true;     // viewable, on the current desktop, not minimised or hidden
        bool aboveWallpaper = true;
        QList<QRect> struts;   // screen-edge space it reserves (panels)
        bool seeThrough = false; // a desktop window a compositor shows the wallpaper through
    };

    // The part of `area` that no panel reserves: what a maximised window fills.
    static QRegion workArea(const QRect &area, const QList<Window> &windows);

    // Nothing of `display` can be seen when the windows above the wallpaper
    // cover it (normal windows, docks, and opaque desktop windows stacked above it),
    // or when normal windows alone fill the work area of the display, the
    // panels holding the rest. Compositors keep the X server from telling
    // this, so it is worked out from the geometry. Slivers no wider than
    // `slackPixels` do not count: a maximised terminal keeps its character
    // steps and leaves a few pixels of wallpaper at its edges.
    static bool covered(const QRect &display, const QList<Window> &windows);
    static constexpr int slackPixels = 8;

    // One top-level window of the X stacking, bottom to top.
    struct Layer
    {
        QRect frame;
        Kind kind = Kind::normal;
        bool managed = false; // a window manager's client (or its frame)
        bool opaque = true;   // a desktop window that paints its own backdrop
    };

    // Where the wallpaper must move, or nothing when it is where it belongs.
    struct Restack
    {
        // Directly above this layer, or at the very bottom when there is none.
        std::optional<qsizetype> above;
    };

    // A desktop window that paints an opaque backdrop over `display` hides
    // anything below it, so the wallpaper sits directly above the highest
    // such window, and with it above the icons it draws. Otherwise the
    // wallpaper sits below every managed window, transparent desktop
    // windows included. `self` is the wallpaper's own index in `stack`.
    static std::optional<Restack> placement(const QRect &display, const QList<Layer> &stack, qsizetype self);

    // The highest opaque desktop window over `display`, if any.
    static std::optional<qsizetype> opaqueDesktop(const QRect &display, const QList<Layer> &stack, qsizetype self);
};

} // namespace orvella
