/*
 * Builds the settings window as a top-level widget holding one margin-free ContentView. The window
 * is sized to the view's ideal size and centred on the primary screen's available area.
 */
#include "settings/SettingsWindow.h"

#include "settings/ContentView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace orvella {

SettingsWindow::SettingsWindow(const SettingsContext &context, SettingsNavigator &navigator, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(tr("Orvella"));
    // Delete-on-close is off, so closing only hides the window and keeps this instance and its
    // content for reuse.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content = new ContentView(context, navigator, this);
    layout->addWidget(content);
    setMinimumSize(ContentView::minimumContentSize);
    resize(ContentView::idealContentSize);
    // Without a primary screen the window keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), ContentView::idealContentSize);
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace orvella
