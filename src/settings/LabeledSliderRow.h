#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace orvella {

// A settings row: the label in the same 90-pixel column as the pickers, a
// slider over [minimum, maximum] moving in whole steps, and the value as a
// whole number with its unit in a 56-pixel column on the right.
class LabeledSliderRow : public QWidget
{
    Q_OBJECT
public:
    // `unitFormat` holds %1 for the whole number ("%1 min", "%1%").
    LabeledSliderRow(const QString &label, double minimum, double maximum, double step, const QString &unitFormat,
                     QWidget *parent = nullptr);

    // Writes the value text itself instead of the unit format (a label
    // whose unit changes with the value).
    using ValueFormatter = std::function<QString(double value)>;
    void setValueFormatter(ValueFormatter formatter);

    // Shows `value` (clamped, on the nearest step) without reporting a change.
    void setValue(double value);
    double value() const;
    QString valueText() const;

    QSlider *slider() const { return bar; }
    QLabel *labelWidget() const { return title; }
    QLabel *valueLabel() const { return number; }

    // The value cut toward zero, as the row writes it.
    static QString wholeNumberText(double value, const QString &unitFormat);

Q_SIGNALS:
    // The user moved the slider; once per step, also while dragging.
    void valueChanged(double value);

private:
    double valueAt(int position) const;
    void showText(double value);

    double minimum;
    double maximum;
    double step;
    QString unitFormat;
    ValueFormatter formatter;
    double shownValue;
    QLabel *title;
    QSlider *bar;
    QLabel *number;
};

} // namespace orvella
