#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QLayout;
class QVBoxLayout;

namespace orvella {

// A titled group of a settings pane: a small badge with the symbol on a tint
// gradient and the title above a rounded box that holds the controls.
class SettingsSection : public QWidget
{
    Q_OBJECT
public:
    // The tints the panes use, as the system palette names them.
    enum class Tint { blue, orange, green, purple, red, pink, teal, indigo, yellow, gray, cyan, black };
    static QColor color(Tint tint);

    SettingsSection(const QString &title, const QString &systemImage, Tint tint, QWidget *parent = nullptr);

    // The box's own layout: children stacked, leading-aligned, 10 apart.
    QVBoxLayout *contentLayout() const { return content; }
    void addWidget(QWidget *widget);
    void addLayout(QLayout *layout);

    QString title() const;
    QString systemImage() const { return symbol; }
    QWidget *box() const { return boxWidget; }
    QWidget *badge() const { return badgeWidget; }

private:
    QString symbol;
    QLabel *titleLabel;
    QWidget *badgeWidget;
    QWidget *boxWidget;
    QVBoxLayout *content;
};

} // namespace orvella
