#pragma once

#include <QLabel>

namespace orvella {

// One line of text, shortened in the middle with an ellipsis when it does not
// fit, the whole text in its tool tip: how long folder paths are shown.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return full; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString full;
};

} // namespace orvella
