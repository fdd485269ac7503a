#pragma once

#include "settings/SegmentedControl.h"

#include <QWidget>

class QLabel;

namespace orvella {

// A settings row: the label in a 90-pixel column, then a segmented control.
// Because the label column has one width, the controls of several rows in a
// box start at the same x whatever their labels say.
class LabeledSegmentedPicker : public QWidget
{
    Q_OBJECT
public:
    static constexpr int labelWidth = 90;

    explicit LabeledSegmentedPicker(const QString &label, QWidget *parent = nullptr);

    // Options in the order shown, each tagged with its value.
    void addOption(const QString &label, int value);
    template <typename E>
    void addOption(const QString &label, E value)
    {
        addOption(label, static_cast<int>(value));
    }

    // Shows `value` as selected without reporting a change.
    void setSelection(int value);
    template <typename E>
    void setSelection(E value)
    {
        setSelection(static_cast<int>(value));
    }
    int selection() const { return picker->currentValue(); }

    QString label() const;
    QLabel *labelWidget() const { return title; }
    SegmentedControl *control() const { return picker; }

Q_SIGNALS:
    // The user chose the option with this value.
    void selectionChanged(int value);

private:
    QLabel *title;
    SegmentedControl *picker;
};

} // namespace orvella
