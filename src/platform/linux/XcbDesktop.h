#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QTimer>

#include <memory>

class QSocketNotifier;
typedef struct xcb_connection_t xcb_connection_t;

namespace orvella {

class XcbWallpaperSurface;

struct XcbAtoms
{
    quint32 windowType = 0, typeDesktop = 0, typeNormal = 0, typeDialog = 0, typeDock = 0, typeUtility = 0,
            typeToolbar = 0, typeSplash = 0;
    quint32 state = 0, stateBelow = 0, stateSticky = 0, stateSkipTaskbar = 0, stateSkipPager = 0, stateHidden = 0;
    quint32 wmDesktop = 0, currentDesktop = 0, clientList = 0, clientListStacking = 0, frameExtents = 0;
    quint32 wmState = 0, netWmName = 0, utf8String = 0, wmPid = 0, strut = 0, strutPartial = 0, compositor = 0,
            bypassCompositor = 0, restackWindow = 0, supportingWmCheck = 0;
};

// The X11 side of every wallpaper surface: one connection of its own, the
// events that can change what is visible or where the wallpapers belong in
// the stacking, and the evaluation of both.
class XcbDesktop final : public QObject
{
    Q_OBJECT
public:
    XcbDesktop();
    ~XcbDesktop() override;

    bool isValid() const { return connection != nullptr; }
    xcb_connection_t *xcb() const { return connection; }
    const XcbAtoms &atoms() const { return *atomTable; }
    quint32 rootWindow() const { return root; }
    quint32 rootVisual() const { return visual; }
    quint32 blackPixel() const { return black; }
    // Whether the wallpaper windows are kept out of the window manager's
    // hands (override-redirect, stacked by us), or handed to it and moved
    // by asking (_NET_RESTACK_WINDOW): KWin paints every unmanaged window
    // above all of its own, so there the wallpaper must be managed.
    bool stacksItself() const { return unmanaged; }

    QRect nativeFrame(const QString &key, const QRect &frame) const;
    void add(XcbWallpaperSurface *surface);
    void remove(XcbWallpaperSurface *surface);
    // Something may have changed what can be seen; evaluated once per burst.
    void scheduleEvaluation();
    void flush();

    // Reads every pending event and, after a burst, re-evaluates.
    void processEvents(bool readSocket = true);
    // Visibility of every surface, and each surface's place in the stacking:
    // directly above a desktop window that paints an opaque backdrop, else
    // below every managed window. A surface out of place is restacked.
    void evaluate();

private:
    void handleEvent(const void *event);
    void watchClients(const QList<quint32> &clients);
    XcbWallpaperSurface *surfaceFor(quint32 window) const;
    bool mayRestack(XcbWallpaperSurface *surface);
    QString windowManagerName();
    quint32 topLevelOf(quint32 window, const QHash<quint32, qsizetype> &indexOf);

    xcb_connection_t *connection = nullptr;
    std::unique_ptr<XcbAtoms> atomTable;
    bool unmanaged = true;
    quint32 root = 0;
    quint32 visual = 0;
    quint32 black = 0;
    int screenNumber = 0;
    QRect rootRect;
    QSocketNotifier *notifier = nullptr;
    QTimer evaluation;
    QList<XcbWallpaperSurface *> surfaces;
    QSet<quint32> watchedClients;
    // Desktop windows found see-through are looked at again a few times: one
    // that has not painted yet reads as transparent.
    QTimer recheck;
    QSet<quint32> seeThroughDesktops;
    int rechecks = 0;
};

} // namespace orvella
