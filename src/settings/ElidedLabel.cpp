/*
 * A plain-text label that keeps the full string and shows it as a tooltip. It displays a
 * middle-elided copy fitted to its current width, re-eliding on every resize.
 */
#include "settings/ElidedLabel.h"

namespace orvella {

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // The Ignored horizontal policy lets layouts squeeze it below the full text's width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString &text)
{
    // An unchanged string is skipped only once something is displayed.
    if (text == full && !this->text().isEmpty())
        return;
    full = text;
    setToolTip(text);
    elide();
    updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("M\u2026M")), QLabel::minimumSizeHint().height());
}

QSize ElidedLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(full), QLabel::sizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    setText(fontMetrics().elidedText(full, Qt::ElideMiddle, std::max(0, contentsRect().width())));
}

} // namespace orvella
