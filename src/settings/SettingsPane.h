#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace orvella {

// What every pane but the library's is: a vertical scroll view holding a
// leading-aligned stack, 20 pixels between its children, 24 around them.
class SettingsPane : public QScrollArea
{
    Q_OBJECT
public:
    explicit SettingsPane(QWidget *parent = nullptr);

    QVBoxLayout *stack() const { return column; }
    void addWidget(QWidget *widget);

private:
    QVBoxLayout *column;
};

} // namespace orvella
