#include "breaks/panels/BreakOverlayWindow.h"

#include "breaks/panels/BreakOverlayView.h"
#include "platform/FloatingPanels.h"

#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace orvella {

BreakOverlayWindow::BreakOverlayWindow(const Display &display, BreakOverlayModel &model, const Clock &clock,
                                       FloatingPanels *panels)
    // Past the window manager: a manager may stack a focused full-screen
    // window above every managed one (openbox does, whatever the hints say),
    // and the break would run unseen. A window it does not manage sits above
    // all it manages and is never given the keyboard.
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint)
    , translucent(panels && panels->translucencyAvailable())
{
    setObjectName(QStringLiteral("breakOverlay-") + display.key);
    setWindowTitle(tr("Break"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    // Must be decided before the native window exists: it picks the visual.
    if (translucent)
        setAttribute(Qt::WA_TranslucentBackground);

    content = new BreakOverlayView(model, clock, this);
    content->setTranslucent(translucent);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(content);

    setGeometry(panelRect(display.visibleFrame));

    if (panels) {
        winId();
        if (QWindow *native = windowHandle())
            panels->prepare(*native);
    }
}

QRect BreakOverlayWindow::panelRect(const QRect &visibleFrame)
{
    const QRectF frame(visibleFrame);
    const QPointF centre = frame.center();
    const QRectF panel(centre.x() - 0.4 * frame.width(), centre.y() - 0.4 * frame.height(), 0.8 * frame.width(),
                       0.8 * frame.height());
    return QRect(int(std::lround(panel.x())), int(std::lround(panel.y())), int(std::lround(panel.width())),
                 int(std::lround(panel.height())));
}

void BreakOverlayWindow::orderFrontRegardless()
{
    show();
    raise();
}

void BreakOverlayWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (translucent) {
        clearMask();
        return;
    }
    // Nothing blends the transparent corners without a compositor: cut them
    // off the window's shape instead.
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 12, 12);
    setMask(QRegion(card.toFillPolygon().toPolygon()));
}

} // namespace orvella
