#include "settings/LabeledSegmentedPicker.h"

#include <QHBoxLayout>
#include <QLabel>

namespace orvella {

LabeledSegmentedPicker::LabeledSegmentedPicker(const QString &label, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    title = new QLabel(label, this);
    title->setFixedWidth(labelWidth);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A label longer than the column ("Wallpaper Theme" in a wide font) takes
    // a second line rather than losing its end.
    title->setWordWrap(true);
    picker = new SegmentedControl(this);
    picker->setAccessibleName(label);
    title->setBuddy(picker);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addWidget(picker, 1, Qt::AlignVCenter);
    connect(picker, &SegmentedControl::activated, this,
            [this](int) { Q_EMIT selectionChanged(picker->currentValue()); });
}

void LabeledSegmentedPicker::addOption(const QString &label, int value)
{
    picker->addSegment(label, value);
}

void LabeledSegmentedPicker::setSelection(int value)
{
    picker->setCurrentValue(value);
}

QString LabeledSegmentedPicker::label() const
{
    return title->text();
}

} // namespace orvella
