#pragma once

#include <QAbstractButton>
#include <QColor>

namespace orvella {

// A preset colour to pick: a 22-pixel disc of the colour, ringed inside its
// edge in the text colour while it is the chosen one.
class ColorSwatchButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int diameter = 22;
    static constexpr qreal ringWidth = 2;

    ColorSwatchButton(const QColor &color, const QString &name, QWidget *parent = nullptr);

    QColor color() const { return swatch; }
    void setMarked(bool marked);
    bool isMarked() const { return marked; }

    QSize sizeHint() const override { return QSize(diameter, diameter); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor swatch;
    bool marked = false;
};

} // namespace orvella
