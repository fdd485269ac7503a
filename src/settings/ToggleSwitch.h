#pragma once

#include <QAbstractButton>

namespace orvella {

// A settings row with an on/off switch: the text at the leading edge, the
// switch at the trailing edge; a click anywhere on the row flips it.
// toggled() and clicked() report what the user did; setChecked() from code
// under a QSignalBlocker shows a value without reporting it.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr QSize trackSize{36, 20};

    explicit ToggleSwitch(const QString &text, QWidget *parent = nullptr);

    // Where the switch itself is drawn.
    QRect trackRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

} // namespace orvella
