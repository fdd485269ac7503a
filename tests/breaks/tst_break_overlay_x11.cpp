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
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

using namespace orvella;

namespace {

const QColor accent(0x30, 0xD1, 0x58);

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
    if (!count.hasMatch() || count.captured(1).toInt() >= 2)
        return false;
    const auto monitor = QRegularExpression(QStringLiteral("(\\d+)/\\d+x(\\d+)/\\d+\\+0\\+0\\s+(\\S+)\\s*$"),
                                            QRegularExpression::MultilineOption)
                             .match(listed);
    if (!monitor.hasMatch())
        return false;
    const int half = monitor.captured(1).toInt() / 2;
    const int height = monitor.captured(2).toInt();
    const QByteArray output = monitor.captured(3).toLocal8Bit();
    const QByteArray left = QStringLiteral("xrandr --setmonitor orvella-left %1/254x%2/286+0+0 ")
                                .arg(half).arg(height).toLocal8Bit() + output + " >/dev/null";
    const QByteArray right = QStringLiteral("xrandr --setmonitor orvella-right %1/254x%2/286+%1+0 none >/dev/null")
                                 .arg(half).arg(height).toLocal8Bit();
    return std::system(left.constData()) == 0 && std::system(right.constData()) == 0;
}

void restoreMonitors()
{
    [[maybe_unused]] const int a = std::system("xrandr --delmonitor orvella-right >/dev/null 2>&1");
    [[maybe_unused]] const int b = std::system("xrandr --delmonitor orvella-left >/dev/null 2>&1");
}

// Set by the window manager once it manages the window.
bool managedByWindowManager(const QWidget *window)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                         QStringLiteral("_NET_WM_ALLOWED_ACTIONS")})
        .contains(QStringLiteral("_NET_WM_ACTION"));
}

WId inputFocus()
{
    return WId(run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).toULongLong());
}

WId activeWindow()
{
    const QString text = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    return WId(text.section(QStringLiteral("# "), 1).toULongLong(nullptr, 16));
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
        QCOMPARE(screens.size(), 2);

        // The window the user is typing in.
        QWidget typing;
        typing.setWindowTitle(QStringLiteral("orvella-typing"));
        auto *edit = new QLineEdit(&typing);
        (new QVBoxLayout(&typing))->addWidget(edit);
        typing.setGeometry(100, 100, 400, 120);
        typing.show();
        typing.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&typing, 20000));
        edit->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), typing.winId(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), typing.winId(), 20000);

        QTemporaryDir home;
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
        controller.tick();
        QVERIFY(controller.runningKind());

        const QList<BreakOverlayWindow *> panels = breakPanels.panels();
        QCOMPARE(panels.size(), 2);
        for (int i = 0; i < panels.size(); ++i) {
            QVERIFY(QTest::qWaitForWindowExposed(panels[i], 20000));
            QTRY_VERIFY_WITH_TIMEOUT(managedByWindowManager(panels[i]), 20000);
            // What the window manager made of the hints: every desktop, above
            // normal windows, outside taskbar and pager.
            const QString state = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(panels[i]->winId()),
                                                                 QStringLiteral("_NET_WM_STATE"), QStringLiteral("_NET_WM_DESKTOP")});
            for (const char *expected : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
                                         "_NET_WM_STATE_SKIP_PAGER", "4294967295"})
                QVERIFY2(state.contains(QLatin1String(expected)), qPrintable(state));
            QCOMPARE(panels[i]->screen(), screens[i]);
            QCOMPARE(panels[i]->geometry(), BreakOverlayWindow::panelRect(screens[i]->availableGeometry()));
        }

        // The screen as the user sees it: the ring's start in the accent
        // colour in the middle of each display.
        const QString shot = home.filePath(QStringLiteral("screen.png"));
        auto ringStartShowsOnEachDisplay = [&] {
            QFile::remove(shot);
            run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
            const QImage image(shot);
            if (image.isNull())
                return false;
            for (BreakOverlayWindow *panel : panels) {
                const QWidget *ring = panel->view()->findChild<QWidget *>(QStringLiteral("ring"));
                if (!near(image.pixelColor(ring->mapToGlobal(QPoint(130, 5))), accent))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(ringStartShowsOnEachDisplay(), 20000);
        if (qEnvironmentVariableIsSet("ORVELLA_KEEP_SCREENSHOT"))
            QFile::copy(shot, qEnvironmentVariable("ORVELLA_KEEP_SCREENSHOT"));

        // Nothing moved the keyboard: typing goes on in the user's window.
        QCOMPARE(inputFocus(), typing.winId());
        QCOMPARE(activeWindow(), typing.winId());
        QCOMPARE(QGuiApplication::focusWindow(), typing.windowHandle());
        run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                        QStringLiteral("ok ")});
        QTRY_COMPARE_WITH_TIMEOUT(edit->text(), QStringLiteral("ok "), 20000);
        QVERIFY(controller.runningKind());

        // A real click on Skip on the second display ends the break and
        // leaves the user's window in front.
        const QPushButton *skip = panels[1]->view()->skipButton();
        const QPoint target = skip->mapToGlobal(skip->rect().center());
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(target.x()),
                                        QString::number(target.y()), QStringLiteral("click"), QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(!controller.runningKind(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!panels[0]->isVisible() && !panels[1]->isVisible(), 20000);
        QCOMPARE(inputFocus(), typing.winId());
        QCOMPARE(activeWindow(), typing.winId());
    }
};

int main(int argc, char **argv)
{
    const bool split = splitIntoTwoMonitors();
    int status = 0;
    {
        QApplication app(argc, argv);
        BreakOverlayX11Test test;
        status = QTest::qExec(&test, argc, argv);
    }
    if (split)
        restoreMonitors();
    return status;
}

#include "tst_break_overlay_x11.moc"
