/*
 * Sets up a frameless scroll area whose transparent content widget holds the pane's vertical
 * stack, and addWidget appends to that stack. Because the content is resizable and horizontal
 * scrolling is off, it follows the pane's width and scrolls only vertically.
 */
#include "settings/SettingsPane.h"

#include <QVBoxLayout>

namespace orvella {

SettingsPane::SettingsPane(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *content = new QWidget(this);
    content->setAutoFillBackground(false);
    column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    column->setAlignment(Qt::AlignTop);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
}

void SettingsPane::addWidget(QWidget *widget)
{
    column->addWidget(widget);
}

} // namespace orvella
