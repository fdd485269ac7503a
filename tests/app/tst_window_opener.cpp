#include "app/WindowOpener.h"
#include "settings/ContentView.h"
#include "settings/SettingsRig.h"
#include "settings/SettingsNavigator.h"
#include "settings/SettingsWindow.h"

#include <QListWidget>
#include <QtTest>

using namespace orvella;

// The settings window is made once and brought back: the opener's promise
// that a second show() never builds a second window nor loses the section.
class WindowOpenerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoShowsMakeOneWindowAndTwoOnShow()
    {
        WindowOpener opener;
        int built = 0;
        opener.setWindowFactory([&built]() -> QWidget * {
            ++built;
            return new QWidget;
        });
        QSignalSpy shown(&opener, &WindowOpener::onShow);
        opener.show();
        QWidget *first = opener.window();
        opener.show();
        QCOMPARE(built, 1);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(opener.window(), first);
        QVERIFY(first->isVisible());
    }

    void showBeforeAFactoryDoesNothing()
    {
        WindowOpener opener;
        QSignalSpy shown(&opener, &WindowOpener::onShow);
        opener.show();
        QCOMPARE(shown.size(), 0);
        QVERIFY(!opener.window());
        // The factory installed later is used by the next show().
        opener.setWindowFactory([]() -> QWidget * { return new QWidget; });
        opener.show();
        QCOMPARE(shown.size(), 1);
        QVERIFY(opener.window());
    }

    void closingRunsOnCloseEveryTimeAndKeepsTheWindow()
    {
        WindowOpener opener;
        opener.setWindowFactory([]() -> QWidget * { return new QWidget; });
        QSignalSpy closed(&opener, &WindowOpener::onClose);
        opener.show();
        QWidget *window = opener.window();
        window->close();
        QCOMPARE(closed.size(), 1);
        QVERIFY(!window->isVisible());
        // Closing a window that is already closed is no second close.
        window->close();
        QCOMPARE(closed.size(), 1);
        opener.show();
        QCOMPARE(opener.window(), window);
        window->close();
        QCOMPARE(closed.size(), 2);
    }

    void reopenedSettingsWindowKeepsTheSection()
    {
        SettingsRig rig(0);
        SettingsNavigator navigator;
        QCOMPARE(navigator.selection(), std::optional(SidebarSection::playlist));
        WindowOpener opener;
        opener.setWindowFactory([&]() -> QWidget * { return new SettingsWindow(rig.context(), navigator); });
        opener.show();
        auto *window = qobject_cast<SettingsWindow *>(opener.window());
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Orvella"));
        // The user picks Displays in the sidebar, closes the window, and opens it again.
        window->contentView()->sidebar()->setCurrentRow(2);
        QCOMPARE(navigator.selection(), std::optional(SidebarSection::displays));
        window->close();
        opener.show();
        QCOMPARE(opener.window(), window);
        QCOMPARE(window->contentView()->currentSection(), SidebarSection::displays);
        QCOMPARE(window->contentView()->sidebar()->currentRow(), 2);
        // Code outside the window opens it at a section of its choice.
        navigator.setSelection(SidebarSection::about);
        opener.show();
        QCOMPARE(window->contentView()->currentSection(), SidebarSection::about);
    }
};

QTEST_MAIN(WindowOpenerTest)
#include "tst_window_opener.moc"
