#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace orvella {

// A row of mutually exclusive segments of equal width, one of them selected.
// Clicking a segment or pressing Left/Right selects; activated() reports
// only what the user chose, never a selection set from code.
class SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget *parent = nullptr);

    void addSegment(const QString &label, int value);
    int count() const { return int(segments.size()); }
    QString label(int index) const;
    QStringList labels() const;

    // -1 when none is selected.
    int currentIndex() const { return current; }
    void setCurrentIndex(int index);
    // The value of the selected segment; `fallback` when none is selected.
    int currentValue(int fallback = -1) const;
    // Selects the segment with `value`; none when no segment has it.
    void setCurrentValue(int value);

    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(int index);

    struct Segment
    {
        QString label;
        int value;
    };
    QList<Segment> segments;
    int current = -1;
};

} // namespace orvella
