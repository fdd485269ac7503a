/*
 * Runs the break panels on a real X11 session with two screens while another process holds a
 * full-screen, focused window, and checks with external X tools what the server and window manager
 * see. xrandr splits the desktop into two monitors, xwininfo and xprop read window state, import
 * takes screenshots, and xdotool moves the mouse, clicks and types. main either runs the helper
 * typing window, when started with --typing-window, or splits the desktop, runs the test and
 * removes the monitors it added. The test checks that the panels never take keyboard focus, stay
 * visible after a click raises the full-screen window, and go away after a real click on Skip.
 */
#include "breaks/panels/BreakOverlayPanels.h"
#include "breaks/panels/BreakOverlayView.h"
#include "breaks/panels/BreakOverlayWindow.h"
#include "breaks/BreakReminderController.h"
#include "config/ConfigStore.h"
#include "platform/linux/QtDisplays.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/X11FloatingPanels.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace orvella;

namespace {

// The same colour as the accent hex written to the configuration below.
const QColor accent(0x30, 0xD1, 0x58);

// Returns trimmed standard output, or an empty string if the program does not finish within 15
// seconds; the exit code is not looked at.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(15000))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Before the application exists: std::system, as QProcess wants an event loop.
QString runShell(const char *command)
{
    // Output is read in 512-byte pieces until end of file; if the pipe cannot be opened the result
    // is empty.
    QString output;
    if (FILE *pipe = popen(command, "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += QString::fromLocal8Bit(buffer);
        pclose(pipe);
    }
    return output;
}

// The virtual desktop has one screen unless started with --monitors 2: split
// it into two RandR monitors side by side, which Qt reports as two screens.
bool splitIntoTwoMonitors()
{
    const QString listed = runShell("xrandr --listmonitors 2>/dev/null");
    const auto count = QRegularExpression(QStringLiteral("Monitors: (\\d+)")).match(listed);
    // False means nothing was added, so main will not delete monitors it did not create; this also
    // covers an already split desktop.
    if (!count.hasMatch() || count.captured(1).toInt() >= 2)
        return false;
    // Finds the monitor at position +0+0 and captures its pixel width, pixel height and output
    // name at the end of the line.
    const auto monitor = QRegularExpression(QStringLiteral("(\\d+)/\\d+x(\\d+)/\\d+\\+0\\+0\\s+(\\S+)\\s*$"),
                                            QRegularExpression::MultilineOption)
                             .match(listed);
    if (!monitor.hasMatch())
        return false;
    const int half = monitor.captured(1).toInt() / 2;
    const int height = monitor.captured(2).toInt();
    const QByteArray output = monitor.captured(3).toLocal8Bit();
    // The left monitor keeps the real output and takes the first half of the width.
    const QByteArray left = QStringLiteral("xrandr --setmonitor orvella-left %1/254x%2/286+0+0 ")
                                .arg(half).arg(height).toLocal8Bit() + output + " >/dev/null";
    // The right monitor is bound to no output and starts at x = half, so 2560 wide becomes two
    // 1280-wide monitors.
    const QByteArray right = QStringLiteral("xrandr --setmonitor orvella-right %1/254x%2/286+%1+0 none >/dev/null")
                                 .arg(half).arg(height).toLocal8Bit();
    // The right monitor is only added when the left one succeeded.
    return std::system(left.constData()) == 0 && std::system(right.constData()) == 0;
}

void restoreMonitors()
{
    // Results are ignored and output discarded, so removing a monitor that is already gone is
    // harmless.
    [[maybe_unused]] const int a = std::system("xrandr --delmonitor orvella-right >/dev/null 2>&1");
    [[maybe_unused]] const int b = std::system("xrandr --delmonitor orvella-left >/dev/null 2>&1");
}

// The window manager does not manage (nor restack) such a window.
bool overrideRedirect(const QWidget *window)
{
    // Override redirect is read from xwininfo's report for the panel's native id.
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())})
        .contains(QStringLiteral("Override Redirect State: yes"));
}

WId inputFocus()
{
    // xdotool prints a decimal window id; empty output parses as 0.
    return WId(run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).toULongLong());
}

WId activeWindow()
{
    const QString text = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    // The id follows "# " in xprop's output and is parsed as hexadecimal; a failed parse gives 0.
    return WId(text.section(QStringLiteral("# "), 1).toULongLong(nullptr, 16));
}

// This executable in its helper mode: a full-screen window with a text field
// that reports on standard output what happens to it.
struct TypingApp
{
    QProcess process;
    WId window = 0;
    // Holds all output read so far, so a line once seen stays seen.
    QByteArray output;

    bool start(const QRect &area)
    {
        // Starts this same executable in helper mode with the area encoded as "x,y,width,height".
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--typing-window"), QStringLiteral("%1,%2,%3,%4")
                                                              .arg(area.x()).arg(area.y())
                                                              .arg(area.width()).arg(area.height())});
        if (!process.waitForStarted(15000))
            return false;
        if (!QTest::qWaitFor([this] { return saw("window "); }, 20000))
            return false;
        // Skips the seven characters of "window " to the id, which ends at the line break.
        const qsizetype at = output.indexOf("window ") + 7;
        window = WId(output.mid(at, output.indexOf('\n', at) - at).toULongLong());
        return window != 0;
    }
    // Reads whatever the helper has written since the last call, so polling this is what moves the
    // output along.
    bool saw(const QByteArray &line)
    {
        output += process.readAllStandardOutput();
        return output.contains(line);
    }
    // The helper is killed even when a check failed part way.
    ~TypingApp()
    {
        process.kill();
        process.waitForFinished(15000);
    }
};

// Prints "press" for each mouse press in the helper, flushed at once so the parent sees it through
// the pipe.
class PressReporter : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            std::printf("press\n");
            std::fflush(stdout);
        }
        // The base filter returns false, so the press still reaches its widget.
        return QObject::eventFilter(watched, event);
    }
};

// argv[2] holds the area; missing parts read as 0.
int runTypingWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList parts = QString::fromLatin1(argv[2]).split(QLatin1Char(','));
    const QRect area(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt(), parts.value(3).toInt());
    QWidget window;
    window.setWindowTitle(QStringLiteral("orvella-typing"));
    auto *edit = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(edit);
    QObject::connect(edit, &QLineEdit::textChanged, [](const QString &text) {
        std::printf("text %s\n", qPrintable(text));
        std::fflush(stdout);
    });
    PressReporter presses;
    app.installEventFilter(&presses);
    // Starts 100 pixels inside the area so reaching full screen is a visible change in geometry.
    window.setGeometry(area.adjusted(100, 100, -100, -100));
    window.showFullScreen();
    window.activateWindow();
    edit->setFocus();
    // Prints the native id so the parent can compare it with the focus and active window.
    std::printf("window %llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
    QTimer fullscreen;
    // Every 50 ms checks that the window fills the area and is active, then prints "fullscreen"
    // once and stops.
    QObject::connect(&fullscreen, &QTimer::timeout, [&] {
        if (window.geometry() == area && window.isActiveWindow()) {
            std::printf("fullscreen\n");
            std::fflush(stdout);
            fullscreen.stop();
        }
    });
    fullscreen.start(50);
    return app.exec();
}

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 40 && std::abs(a.green() - b.green()) <= 40
        && std::abs(a.blue() - b.blue()) <= 40;
}

} // namespace

class BreakOverlayX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void panelOnEachDisplayWhileFocusStaysWithTheUser()
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        // Two screens come from splitIntoTwoMonitors in main or from a desktop started with two
        // monitors.
        QCOMPARE(screens.size(), 2);

        // The user types in a full-screen window of another application (a
        // window of this process would share the panels' window group, which
        // some window managers stack together).
        TypingApp typing;
        QVERIFY(typing.start(screens[0]->geometry()));
        QTRY_VERIFY_WITH_TIMEOUT(typing.saw("fullscreen"), 20000);
        // Both the X input focus and the window manager's active window must be on the typing
        // window before the break begins.
        QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), typing.window, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), typing.window, 20000);

        QTemporaryDir home;
        // Configuration lives in a temporary folder removed after the test.
        ConfigStore store(home.path());
        store.update([](PlaylistConfig &config) {
            config.breakReminder.miniBreakIntervalMinutes = 1.0 / 60; // due at the first tick
            config.breakReminder.miniBreakDurationSeconds = 75;
            config.breakReminder.accentColorHex = QStringLiteral("#30D158");
        });
        SystemClock clock;
        QtDisplays displays;
        X11FloatingPanels floating;
        BreakReminderController controller(store, clock, displays);
        BreakOverlayPanels breakPanels(controller, clock, &floating);
        // One tick at once starts the break instead of waiting for a timer.
        controller.tick();
        QVERIFY(controller.runningKind());

        // Watched, not held: the panels are deleted later once the break ends.
        QList<QPointer<BreakOverlayWindow>> panels;
        for (BreakOverlayWindow *panel : breakPanels.panels())
            panels.append(panel);
        QCOMPARE(panels.size(), 2);
        for (int i = 0; i < panels.size(); ++i) {
            QVERIFY(QTest::qWaitForWindowExposed(panels[i], 20000));
            // The panels must bypass the window manager so it can neither focus nor restack them.
            QVERIFY(overrideRedirect(panels[i]));
            // The hints stay for whoever reads them: every desktop, above,
            // outside taskbar and pager.
            const QString state = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(panels[i]->winId()),
                                                                 QStringLiteral("_NET_WM_STATE"), QStringLiteral("_NET_WM_DESKTOP")});
            for (const char *expected : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
                                         "_NET_WM_STATE_SKIP_PAGER", "4294967295"})
                QVERIFY2(state.contains(QLatin1String(expected)), qPrintable(state));
            QCOMPARE(panels[i]->screen(), screens[i]);
            // Panel i sits on screen i, placed from that screen's available geometry.
            QCOMPARE(panels[i]->geometry(), BreakOverlayWindow::panelRect(screens[i]->availableGeometry()));
        }

        // The screen as the user sees it: the ring's start in the accent
        // colour in the middle of each display.
        const QString shot = home.filePath(QStringLiteral("screen.png"));
        // Takes a root screenshot and checks, on every panel, the ring's top point 130,5 (twelve
        // o'clock, accent at the start of a break); a failed screenshot returns false so the retry
        // loop tries again.
        auto ringStartShowsOnEachDisplay = [&] {
            QFile::remove(shot);
            run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
            const QImage image(shot);
            if (image.isNull())
                return false;
            for (const QPointer<BreakOverlayWindow> &panel : panels) {
                const QWidget *ring = panel->view()->findChild<QWidget *>(QStringLiteral("ring"));
                if (!near(image.pixelColor(ring->mapToGlobal(QPoint(130, 5))), accent))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(ringStartShowsOnEachDisplay(), 10000);

        // The user clicks into the full-screen window beside the panel: the
        // window manager focuses and raises it, and still the panel shows.
        const QPoint beside = screens[0]->geometry().topLeft() + QPoint(20, 20);
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(beside.x()),
                                        QString::number(beside.y()), QStringLiteral("click"), QStringLiteral("1")});
        // The manager acts on a click before it lets the window have it.
        QTRY_VERIFY_WITH_TIMEOUT(typing.saw("press"), 20000);
        // Checked right after the press, once the manager has raised the typing window.
        QVERIFY(ringStartShowsOnEachDisplay());
        // Setting this variable keeps a copy of the last screenshot at the path it names.
        if (qEnvironmentVariableIsSet("ORVELLA_KEEP_SCREENSHOT"))
            QFile::copy(shot, qEnvironmentVariable("ORVELLA_KEEP_SCREENSHOT"));

        // Nothing moved the keyboard: typing goes on in the user's window.
        QCOMPARE(inputFocus(), typing.window);
        QCOMPARE(activeWindow(), typing.window);
        // No window of this process holds focus either.
        QVERIFY(!QGuiApplication::focusWindow());
        // The helper echoes its text on each change, so "text ok " shows every key arrived.
        run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                        QStringLiteral("ok ")});
        QTRY_VERIFY_WITH_TIMEOUT(typing.saw("text ok "), 20000);
        QVERIFY(controller.runningKind());

        // A real click on Skip on the second display ends the break and
        // leaves the user's window in front.
        const QPushButton *skip = panels[1]->view()->skipButton();
        const QPoint target = skip->mapToGlobal(skip->rect().center());
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(target.x()),
                                        QString::number(target.y()), QStringLiteral("click"), QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(!controller.runningKind(), 20000);
        // The QPointers turn null once the panels are deleted after the break.
        QTRY_VERIFY_WITH_TIMEOUT(!panels[0] && !panels[1], 20000);
        QCOMPARE(inputFocus(), typing.window);
        QCOMPARE(activeWindow(), typing.window);
    }
};

int main(int argc, char **argv)
{
    // Helper mode is chosen before any application object is made.
    if (argc > 2 && std::strcmp(argv[1], "--typing-window") == 0)
        return runTypingWindow(argc, argv);
    // Split before QApplication starts, so Qt sees two screens from the beginning.
    const bool split = splitIntoTwoMonitors();
    int status = 0;
    {
        QApplication app(argc, argv);
        BreakOverlayX11Test test;
        status = QTest::qExec(&test, argc, argv);
    }
    // Only monitors this run added are removed.
    if (split)
        restoreMonitors();
    return status;
}

#include "tst_break_overlay_x11.moc"
