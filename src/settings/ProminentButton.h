#pragma once

#include <QPushButton>

namespace orvella {

// The one button of a box that leads: filled with the accent colour, its
// text in the colour that reads on it.
class ProminentButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ProminentButton(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace orvella
