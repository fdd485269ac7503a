/*
 * Builds a settings row of label, slider and value text, where the slider works in whole step
 * positions and the row maps them back to doubles. A drag runs position → valueAt() → shownValue →
 * showText() → valueChanged. setValue() goes the other way, rounding to the nearest position while
 * the slider's signals are blocked. The text comes from the formatter when one is set, otherwise
 * from the unit format with the value cut toward zero.
 */
#include "settings/LabeledSliderRow.h"

#include "settings/LabeledSegmentedPicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace orvella {

LabeledSliderRow::LabeledSliderRow(const QString &label, double minimumValue, double maximumValue, double stepValue,
                                   const QString &format, QWidget *parent)
    : QWidget(parent)
    , minimum(minimumValue)
    , maximum(maximumValue)
    , step(stepValue)
    , unitFormat(format)
    , shownValue(minimumValue)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    title = new QLabel(label, this);
    title->setFixedWidth(LabeledSegmentedPicker::labelWidth);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // With minimum 5, maximum 60 and step 5 the slider has positions 0 to 11; a span that is not a
    // whole number of steps rounds the last position.
    bar = new QSlider(Qt::Horizontal, this);
    // The slider counts steps, so a drag can only land on a step.
    bar->setRange(0, int(std::lround((maximum - minimum) / step)));
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setAccessibleName(label);
    title->setBuddy(bar);
    number = new QLabel(this);
    number->setFixedWidth(56);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addWidget(bar, 1, Qt::AlignVCenter);
    row->addWidget(number, 0, Qt::AlignVCenter);
    // Matches shownValue, which also starts at the minimum until setValue() is called.
    showText(minimum);
    connect(bar, &QSlider::valueChanged, this, [this](int position) {
        shownValue = valueAt(position);
        showText(shownValue);
        Q_EMIT valueChanged(shownValue);
    });
}

void LabeledSliderRow::setValue(double value)
{
    // shownValue keeps the clamped value itself, e.g. 12 with minimum 5 and step 5, while the
    // slider goes to position lround(7 / 5) = 1.
    shownValue = std::clamp(value, minimum, maximum);
    // Blocking the slider's signals keeps the position change from reaching the lambda, so
    // setValue() never emits valueChanged.
    const QSignalBlocker blocker(bar);
    bar->setValue(int(std::lround((shownValue - minimum) / step)));
    showText(shownValue);
}

double LabeledSliderRow::value() const
{
    return shownValue;
}

QString LabeledSliderRow::valueText() const
{
    return number->text();
}

QString LabeledSliderRow::wholeNumberText(double value, const QString &format)
{
    // trunc cuts toward zero: 4.9 shows as 4 and -4.9 as -4.
    return format.arg(static_cast<long long>(std::trunc(value)));
}

double LabeledSliderRow::valueAt(int position) const
{
    // Clamping keeps a rounded-up last position inside the range: minimum 0, maximum 11, step 3
    // gives lround(3.67) = 4 positions, and position 4 would be 12, so it reads as 11.
    return std::clamp(minimum + position * step, minimum, maximum);
}

void LabeledSliderRow::setValueFormatter(ValueFormatter valueFormatter)
{
    // Rewrites the text with the current value at once, so the new formatter shows without waiting
    // for a move.
    formatter = std::move(valueFormatter);
    showText(shownValue);
}

void LabeledSliderRow::showText(double value)
{
    number->setText(formatter ? formatter(value) : wholeNumberText(value, unitFormat));
}

} // namespace orvella
