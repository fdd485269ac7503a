#include "app/WindowOpener.h"

#include <QEvent>

namespace orvella {

WindowOpener::~WindowOpener()
{
    destroyWindow();
}

void WindowOpener::destroyWindow()
{
    if (!shownWindow)
        return;
    shownWindow->removeEventFilter(this);
    delete shownWindow.data();
}

void WindowOpener::show()
{
    if (!shownWindow) {
        if (!windowFactory)
            return;
        shownWindow = windowFactory();
        if (!shownWindow)
            return;
        // Closing only hides the window, so the next show() brings it back as it was.
        shownWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        shownWindow->installEventFilter(this);
    }
    if (shownWindow->isMinimized())
        shownWindow->showNormal();
    else
        shownWindow->show();
    shownWindow->raise();
    shownWindow->activateWindow();
    Q_EMIT onShow();
}

bool WindowOpener::eventFilter(QObject *watched, QEvent *event)
{
    // A window that is only being hidden (not closed) keeps running its hooks.
    if (watched == shownWindow && event->type() == QEvent::Close && shownWindow->isVisible())
        Q_EMIT onClose();
    return QObject::eventFilter(watched, event);
}

} // namespace orvella
