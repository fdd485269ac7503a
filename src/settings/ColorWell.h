#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QColorDialog>
#include <QPointer>



namespace orvella {

// The system colour picker behind a small well of the current colour. A
// click opens the colour dialog on that colour; what the user picks there
// is reported by colorChosen().
class ColorWell : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ColorWell(QWidget *parent = nullptr);

    QColor color() const { return current; }
    // Shows `color` without reporting it.
    void setColor(const QColor &color);

    // The dialog while it is open (tests).
    QColorDialog *dialog() const { return picker; }

    QSize sizeHint() const override { return QSize(44, 24); }

Q_SIGNALS:
    void colorChosen(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openDialog();

    QColor current;
    QPointer<QColorDialog> picker;
};

} // namespace orvella
