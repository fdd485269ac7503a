#include "app/AlertStyle.h"

#include "app/AppIcon.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>

namespace orvella::AlertStyle {

void apply(QMessageBox &box)
{
    box.setWindowIcon(AppIcon::icon());
    if (auto *message = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = message->font();
        bold.setBold(true);
        message->setFont(bold);
    }
    // Without a width of its own the explanation wraps after a few words.
    if (auto *informative = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setMinimumWidth(360);
    // Words alone, like the rest of Orvella's buttons.
    for (QAbstractButton *button : box.buttons())
        button->setIcon(QIcon());
}

} // namespace orvella::AlertStyle
