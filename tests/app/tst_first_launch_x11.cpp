#include "app/LoginItemPrompt.h"
#include "platform/linux/X11ForegroundWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

using namespace orvella;

namespace {

// The first-launch question, when it is on screen.
QMessageBox *prompt()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("loginItemPrompt") && window->isVisible())
            return qobject_cast<QMessageBox *>(window);
    }
    return nullptr;
}

// A full-screen window of another program (this test run as a helper), as a
// film or a game would be: the window manager treats windows of one program
// as a group, so the test's own window would not do.
class FullScreenProgram
{
public:
    FullScreenProgram()
    {
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--full-screen-window")});
        process.waitForStarted(10000);
    }
    ~FullScreenProgram()
    {
        process.kill();
        process.waitForFinished(10000);
    }

private:
    QProcess process;
};

// What the question looked like on screen, noted from inside its own loop.
struct Seen
{
    bool shown = false;
    bool exposed = false;
    bool active = false;
    bool fullScreenKeptFocus = false;
};

bool fullScreenWindowActive(const X11ForegroundWindow &foreground)
{
    return foreground.isFullScreen() && !QApplication::activeWindow();
}

// Shows the question, waits (bounded) for the window manager to map it, lets
// focus changes arrive, notes what happened and answers "Not Now".
Seen askAndLook(const X11ForegroundWindow &foreground)
{
    Seen seen;
    QTimer::singleShot(0, qApp, [&seen, &foreground] {
        QMessageBox *box = prompt();
        if (!box)
            return;
        seen.shown = true;
        seen.exposed = QTest::qWaitFor([box] { return box->windowHandle() && box->windowHandle()->isExposed(); },
                                       5000);
        // Long enough for the window manager to hand over focus if it would.
        QTest::qWait(400);
        seen.active = box->isActiveWindow();
        seen.fullScreenKeptFocus = fullScreenWindowActive(foreground);
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QLatin1String("Not Now"))
                button->click();
        }
    });
    const bool launch = LoginItemPrompt::ask(foreground);
    Q_UNUSED(launch)
    return seen;
}

} // namespace

// The first-launch question on a real X server with a window manager.
class FirstLaunchX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theActiveFullScreenWindowIsRecognised()
    {
        const X11ForegroundWindow foreground;
        QWidget window;
        window.showFullScreen();
        window.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(foreground.isFullScreen(), 5000);
        window.showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(!foreground.isFullScreen(), 5000);
    }

    void theQuestionAppearsWithoutATray()
    {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        const X11ForegroundWindow foreground;
        const Seen seen = askAndLook(foreground);
        QVERIFY(seen.shown);
        QVERIFY(seen.exposed);
        QVERIFY(seen.active);
    }

    void theQuestionLeavesAFullScreenWindowItsFocus()
    {
        const X11ForegroundWindow foreground;
        FullScreenProgram film;
        QTRY_VERIFY_WITH_TIMEOUT(fullScreenWindowActive(foreground), 10000);

        const Seen seen = askAndLook(foreground);
        QVERIFY(seen.shown);
        QVERIFY(seen.exposed);
        QVERIFY(!seen.active);
        QVERIFY(seen.fullScreenKeptFocus);
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--full-screen-window") == 0) {
        QApplication app(argc, argv);
        QWidget film;
        film.setWindowTitle(QStringLiteral("film"));
        film.setStyleSheet(QStringLiteral("background: black"));
        film.showFullScreen();
        film.activateWindow();
        return app.exec();
    }
    QApplication app(argc, argv);
    FirstLaunchX11Test test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_first_launch_x11.moc"
