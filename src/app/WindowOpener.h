#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvella {

// Shows one auxiliary window on demand: the factory builds it on the first
// show(), every later show() brings back the same window with its state.
// There is no dock icon to switch on Linux: the window's taskbar entry comes
// and goes with the window itself.
class WindowOpener : public QObject
{
    Q_OBJECT
public:
    using WindowFactory = std::function<QWidget *()>;

    using QObject::QObject;
    ~WindowOpener() override;

    // Builds the window on the first show(); replaces any earlier factory.
    void setWindowFactory(WindowFactory factory) { windowFactory = std::move(factory); }
    bool hasWindowFactory() const { return bool(windowFactory); }

    // Creates the window if needed, raises and activates it, then emits
    // onShow (also when it was open already). Without a window and without a
    // factory it does nothing at all.
    void show();

    // The window once created; it stays after it is closed.
    QWidget *window() const { return shownWindow; }
    // Deletes the window without running the hooks (at exit).
    void destroyWindow();

Q_SIGNALS:
    // After every show() that has a window.
    void onShow();
    // The window is about to close.
    void onClose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowFactory windowFactory;
    QPointer<QWidget> shownWindow;
};

} // namespace orvella
