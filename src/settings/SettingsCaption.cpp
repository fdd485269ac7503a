#include "settings/SettingsCaption.h"

namespace orvella {

SettingsCaption::SettingsCaption(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    setFont(caption);
    // The palette's secondary text, so it follows light and dark by itself.
    setForegroundRole(QPalette::PlaceholderText);
}

} // namespace orvella
