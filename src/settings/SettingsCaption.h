#pragma once

#include <QLabel>

namespace orvella {

// The small explanatory text under a control: secondary colour, caption
// size, wrapped onto as many lines as it needs and never cut off.
class SettingsCaption : public QLabel
{
    Q_OBJECT
public:
    explicit SettingsCaption(const QString &text = {}, QWidget *parent = nullptr);
};

} // namespace orvella
