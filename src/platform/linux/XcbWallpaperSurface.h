#pragma once

#include "platform/WallpaperSurface.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>

class QSocketNotifier;
typedef struct xcb_connection_t xcb_connection_t;

namespace orvella {

class XcbWallpaperSurface;
struct XcbAtoms;

// The X11 side of every wallpaper surface: one connection of its own, the
// events that can change what is visible, and the visibility evaluation.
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

    QRect nativeFrame(const QString &key, const QRect &frame) const;
    void add(XcbWallpaperSurface *surface);
    void remove(XcbWallpaperSurface *surface);
    // Something may have changed what can be seen; evaluated once per burst.
    void scheduleEvaluation();
    void flush();

    // Reads every pending event and, after a burst, re-evaluates visibility.
    void processEvents(bool readSocket = true);
    void evaluate();

private:
    void handleEvent(const void *event);
    void watchClients(const QList<quint32> &clients);
    XcbWallpaperSurface *surfaceFor(quint32 window) const;

    xcb_connection_t *connection = nullptr;
    std::unique_ptr<XcbAtoms> atomTable;
    quint32 root = 0;
    quint32 visual = 0;
    quint32 black = 0;
    QSocketNotifier *notifier = nullptr;
    QTimer evaluation;
    QList<XcbWallpaperSurface *> surfaces;
    QSet<quint32> watchedClients;
};

// A wallpaper surface as an X11 window of desktop type.
class XcbWallpaperSurface final : public WallpaperSurface
{
    Q_OBJECT
public:
    XcbWallpaperSurface(std::shared_ptr<XcbDesktop> desktop, const Display &display);
    ~XcbWallpaperSurface() override;

    QRect frame() const override { return logicalFrame; }
    void setFrame(const QRect &frame) override;
    void orderFront() override;
    void orderOut() override;
    bool isVisible() const override { return visible; }
    quintptr nativeHandle() const override { return window; }

    // The frame in X11 pixels.
    QRect nativeFrame() const { return xFrame; }

private:
    friend class XcbDesktop;
    void setVisible(bool value);

    std::shared_ptr<XcbDesktop> desktop;
    quint32 window = 0;
    const QString key;
    QRect logicalFrame;
    QRect xFrame;
    bool orderedFront = false;
    bool fullyObscured = false;
    bool visible = false;
};

class XcbWallpaperSurfaceFactory final : public WallpaperSurfaceFactory
{
public:
    std::unique_ptr<WallpaperSurface> createSurface(const Display &display) override;

private:
    std::shared_ptr<XcbDesktop> desktop;
};

} // namespace orvella
