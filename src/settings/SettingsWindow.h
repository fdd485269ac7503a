#pragma once

#include <QWidget>

namespace orvella {

class ContentView;
class SettingsNavigator;
struct SettingsContext;

// The settings window: titled "Orvella", resizable down to the content's
// minimum, centred on the screen when it is created. Closing only hides
// it; the opener brings the same window back.
class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    SettingsWindow(const SettingsContext &context, SettingsNavigator &navigator, QWidget *parent = nullptr);

    ContentView *contentView() const { return content; }

private:
    ContentView *content;
};

} // namespace orvella
