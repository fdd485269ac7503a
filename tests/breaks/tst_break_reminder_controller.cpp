/*
 * Drives a break reminder controller through a fake clock and two fake displays, one tick at a
 * time, and checks its counting, the overlay panels it opens and closes, its texts and its trace
 * lines. Each test builds a Fixture whose tick moves the clock one second and then calls tick(),
 * so one tick stands for one counted second. The panels object listens to the same controller and
 * clock and passes each window it shows to a fake floating-panel service. Settings are changed by
 * writing the store, and the tests expect the controller to use them without being rebuilt. Panels
 * are held through QPointer, so their hiding and their later deletion can be checked separately.
 */
#include "breaks/AccentColor.h"
#include "breaks/BreakOverlayModel.h"
#include "breaks/panels/BreakOverlayPanels.h"
#include "breaks/panels/BreakOverlayView.h"
#include "breaks/panels/BreakOverlayWindow.h"
#include "breaks/BreakReminderController.h"
#include "config/ConfigStore.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakeFloatingPanels.h"
#include "fakes/TraceRecorder.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace orvella;

namespace {

// The two display frames: the right one starts where the left one ends (x = 1920) and has another
// size, so a panel's geometry shows which display it went to.
const QRect leftFrame(0, 0, 1920, 1080);
const QRect rightFrame(1920, 0, 1280, 1024);

// A controller on a temporary store, two displays and a clock that moves one
// second before each tick, as the timer would.
struct Fixture
{
    // Declared first because members are built in declaration order: the directory must exist
    // before the store is built from its path.
    QTemporaryDir home;
    ConfigStore store{home.path() + QStringLiteral("/Orvella")};
    FakeClock clock;
    FakeDisplays displays;
    FakeFloatingPanels floating;
    // Takes the store, clock and displays by reference, so it is declared after them: it is built
    // after them and destroyed before them.
    BreakReminderController controller{store, clock, displays};
    // Built last because it takes the controller; it gets a pointer to the fake floating service,
    // which records each panel it prepares.
    BreakOverlayPanels panels{controller, clock, &floating};

    Fixture()
    {
        // Display "1" is the left frame and "2" the right one; both stay present unless a test
        // replaces the list.
        displays.setDisplays({FakeDisplays::make(QStringLiteral("1"), leftFrame),
                              FakeDisplays::make(QStringLiteral("2"), rightFrame)});
    }

    void configure(const std::function<void(BreakReminderConfig &)> &change)
    {
        // Goes through the store's update, like any other edit; the controller is never told
        // directly and must notice the change itself.
        store.update([&](PlaylistConfig &config) { change(config.breakReminder); });
    }

    void tick()
    {
        // The clock moves before the tick, so each tick sees one more second than the last; after
        // 300 ticks the clock is 300 s on.
        clock.advance(1);
        controller.tick();
    }

    void ticks(int count)
    {
        for (int n = 0; n < count; ++n)
            tick();
    }

    // Ticks until a break begins; the number of ticks it took, or -1.
    int ticksUntilBreak(int limit = 5000)
    {
        // Counts from 1, so the result includes the tick that started the break; with the default
        // five-minute interval that is 300.
        for (int n = 1; n <= limit; ++n) {
            tick();
            if (controller.runningKind())
                return n;
        }
        // -1 lets a test assert that no break came within the limit, as when every kind is
        // disabled.
        return -1;
    }

    // Ticks through the running break; the number of ticks until it ended, or -1.
    int ticksUntilBreakEnds(int limit = 5000)
    {
        for (int n = 1; n <= limit; ++n) {
            tick();
            // Checked after the tick, so a break that ends on its first tick gives 1, as the
            // zero-length row expects.
            if (!controller.runningKind())
                return n;
        }
        return -1;
    }

    // The planned end of the running break: the model's start time plus its duration in seconds
    // turned into milliseconds, e.g. 10.0 s adds 10000 ms. Meaningful only while a break runs.
    QDateTime breakEnd() const { return controller.model().startTime.addMSecs(qint64(controller.model().duration * 1000)); }
};

void deletePanelsLeftForLater()
{
    // Deletes the objects queued with deleteLater; until this runs, a hidden panel is still alive
    // and a QPointer to it stays set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class BreakReminderControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Default settings: a ten-second mini break after 300 counted seconds, shown on both displays,
    // then a new count measured from its end.
    void defaultsGiveAMiniBreakEvery300CountedTicks()
    {
        TraceRecorder trace;
        Fixture f;
        // Before any tick the whole interval remains: 300 s reads as 5m 0s in the status and 5:00
        // in the countdown.
        QCOMPARE(f.controller.statusText(), QStringLiteral("Next break in 5m 0s"));
        QCOMPARE(f.controller.countdownText(), QStringLiteral("5:00"));

        QCOMPARE(f.ticksUntilBreak(), 300);
        QCOMPARE(*f.controller.runningKind(), BreakKind::mini);
        QCOMPARE(f.controller.statusText(), QStringLiteral("Mini Break in progress"));
        // The default mini break lasts 10 s and began on this very tick, so all 10 seconds remain.
        QCOMPARE(f.controller.model().remainingSeconds(), 10);
        QVERIFY(BreakReminderController::breakTips().contains(f.controller.model().tip()));
        // One trace line per started break, with the duration to one decimal and the number of
        // screens that got a panel.
        QCOMPARE(trace.lines, QStringList{QStringLiteral("breakReminder: triggered mini duration=10.0s screens=2")});

        const QList<BreakOverlayWindow *> panels = f.panels.panels();
        QCOMPARE(panels.size(), 2);
        QList<QPointer<BreakOverlayWindow>> watched;
        for (BreakOverlayWindow *panel : panels) {
            QVERIFY(panel->isVisible());
            // Every panel's view refers to the controller's own model instead of a copy, so one
            // update shows on every display.
            QCOMPARE(&panel->view()->model, &f.controller.model()); // one model for all panels
            watched.append(panel);
        }
        // Each shown panel passed through the floating service once.
        QCOMPARE(f.floating.prepared.size(), 2);

        // Nine more ticks leave 10 - 9 = 1 second.
        f.ticks(9);
        QVERIFY(f.controller.runningKind());
        QCOMPARE(f.controller.model().remainingSeconds(), 1);
        QCOMPARE(f.controller.countdownText(), QStringLiteral("0:01"));
        // The mini count was reset when the break began and does not grow while it runs.
        QCOMPARE(f.controller.elapsed(BreakKind::mini), 0.0);

        // The tenth tick reaches the end: the break stops and its panels are hidden and dropped
        // from the list, but not yet deleted.
        f.tick();
        QVERIFY(!f.controller.runningKind());
        QVERIFY(f.panels.panels().isEmpty());
        for (const auto &panel : watched)
            QVERIFY(panel && !panel->isVisible());
        deletePanelsLeftForLater();
        for (const auto &panel : watched)
            QVERIFY(!panel);

        // The next one is measured from the end of this one.
        QCOMPARE(f.ticksUntilBreak(), 300);
    }

    // With both kinds on, the long break falls due at counted second 900, together with the third
    // mini break; it takes that break's place instead of running after it.
    void longBreakWinsWhenBothFallDue()
    {
        TraceRecorder trace;
        Fixture f;
        f.configure([](BreakReminderConfig &c) { c.longBreakEnabled = true; });

        QCOMPARE(f.ticksUntilBreak(), 300);
        QCOMPARE(*f.controller.runningKind(), BreakKind::mini);
        // A mini break restarts only its own count...
        QCOMPARE(f.controller.elapsed(BreakKind::mini), 0.0);
        // The long count kept the 300 seconds counted before the mini break began.
        QCOMPARE(f.controller.elapsed(BreakKind::long_), 300.0);
        QCOMPARE(f.ticksUntilBreakEnds(), 10);
        // ...and nothing counts while a break runs.
        QCOMPARE(f.controller.elapsed(BreakKind::long_), 300.0);

        // The second mini break comes at counted second 600; the long count then stands at 600.
        QCOMPARE(f.ticksUntilBreak(), 300);
        QCOMPARE(*f.controller.runningKind(), BreakKind::mini);
        QCOMPARE(f.ticksUntilBreakEnds(), 10);

        // Counted tick 900: both are due, the long break alone begins.
        QCOMPARE(f.ticksUntilBreak(), 300);
        QCOMPARE(*f.controller.runningKind(), BreakKind::long_);
        QCOMPARE(f.controller.elapsed(BreakKind::mini), 0.0);
        // Starting the long break resets both counts, so the mini interval is measured from it
        // too.
        QCOMPARE(f.controller.elapsed(BreakKind::long_), 0.0);
        QCOMPARE(f.controller.statusText(), QStringLiteral("Long Break in progress"));
        // The long break lasts 300 s, shown as 5:00 at its start.
        QCOMPARE(f.controller.countdownText(), QStringLiteral("5:00"));
        QVERIFY(trace.lines.contains(QStringLiteral("breakReminder: triggered long duration=300.0s screens=2")));
        QCOMPARE(f.ticksUntilBreakEnds(), 300);
    }

    // Skipping ends the break on every display at once and resets only the count of the kind that
    // was running, here the mini one.
    void skipClosesEveryPanelAndRestartsOnlyTheBreakingKind()
    {
        Fixture f;
        f.configure([](BreakReminderConfig &c) { c.longBreakEnabled = true; });
        QCOMPARE(f.ticksUntilBreak(), 300);
        // Three ticks into the break, so the skip cuts it short instead of meeting its end.
        f.ticks(3);
        QList<QPointer<BreakOverlayWindow>> watched;
        for (BreakOverlayWindow *panel : f.panels.panels())
            watched.append(panel);

        // The real button, from inside the panel it closes.
        QTest::mouseClick(watched.last()->view()->skipButton(), Qt::LeftButton);
        // One click ended the break for both panels, including the one whose own button was
        // pressed.
        QVERIFY(!f.controller.runningKind());
        for (const auto &panel : watched)
            QVERIFY(panel && !panel->isVisible());
        deletePanelsLeftForLater();
        for (const auto &panel : watched)
            QVERIFY(!panel);

        QCOMPARE(f.controller.elapsed(BreakKind::mini), 0.0);
        // The long count keeps the 300 seconds counted before the mini break began.
        QCOMPARE(f.controller.elapsed(BreakKind::long_), 300.0);
        // The next mini break still needs a full 300 ticks, counted from the skip.
        QCOMPARE(f.ticksUntilBreak(), 300);
        QCOMPARE(*f.controller.runningKind(), BreakKind::mini);
    }

    // A pause during a break ends the break, hides its panels and freezes both counts until the
    // pause time has passed.
    void pauseDuringABreakClosesItAndHoldsTheCounts()
    {
        TraceRecorder trace;
        Fixture f;
        f.configure([](BreakReminderConfig &c) { c.longBreakEnabled = true; });
        QCOMPARE(f.ticksUntilBreak(), 300); // at 09:35:00
        QPointer<BreakOverlayWindow> panel = f.panels.panels().first();

        // pause takes seconds: 1800 is thirty minutes from the moment the break began.
        f.controller.pause(1800);
        QVERIFY(!f.controller.runningKind());
        QVERIFY(f.panels.panels().isEmpty());
        QVERIFY(panel && !panel->isVisible());
        // The trace line gives the absolute end of the pause with its offset.
        QCOMPARE(trace.lines.last(), QStringLiteral("breakReminder: paused until 2025-03-01 10:05:00 +0000"));

        // Half a second on, 1799.5 s remain; the short form cuts toward zero, giving 29m 59s.
        f.clock.advance(0.5);
        QCOMPARE(f.controller.statusText(), QStringLiteral("Paused for 29m 59s"));
        QCOMPARE(f.controller.countdownText(), QStringLiteral("Paused for 29m 59s"));

        // The last tick before 10:05:00 still counts nothing...
        f.ticks(1799);
        // 1799 ticks later the clock is 1799.5 s into the pause: the pause is still set and
        // nothing was counted.
        QVERIFY(f.controller.pausedUntilTime());
        QCOMPARE(f.controller.elapsed(BreakKind::mini), 0.0);
        QCOMPARE(f.controller.elapsed(BreakKind::long_), 300.0);
        QCOMPARE(f.controller.statusText(), QStringLiteral("Paused for 0s"));

        // ...the first one after it clears the pause and counts at once.
        f.tick();
        // This tick lands at 1800.5 s, past the end: the same tick clears the pause and counts its
        // second, so each count grows by one.
        QVERIFY(!f.controller.pausedUntilTime());
        QCOMPARE(f.controller.elapsed(BreakKind::mini), 1.0);
        QCOMPARE(f.controller.elapsed(BreakKind::long_), 301.0);
    }

    // reset lifts a pause and zeroes both counts; during a break it also ends the break and hides
    // its panels.
    void resetClearsPauseCountsAndBreak()
    {
        Fixture f;
        f.configure([](BreakReminderConfig &c) { c.longBreakEnabled = true; });
        // 100 counted seconds, then an hour's pause that reset must lift.
        f.ticks(100);
        f.controller.pause(3600);
        f.controller.reset();
        QVERIFY(!f.controller.pausedUntilTime());
        QCOMPARE(f.controller.elapsed(BreakKind::mini), 0.0);
        QCOMPARE(f.controller.elapsed(BreakKind::long_), 0.0);
        // With the counts at zero the whole default interval shows again.
        QCOMPARE(f.controller.statusText(), QStringLiteral("Next break in 5m 0s"));
        QCOMPARE(f.ticksUntilBreak(), 300);

        QPointer<BreakOverlayWindow> panel = f.panels.panels().first();
        // A second reset, this time during a break: the break ends and the next one needs a whole
        // interval again.
        f.controller.reset();
        QVERIFY(!f.controller.runningKind());
        QVERIFY(panel && !panel->isVisible());
        QCOMPARE(f.ticksUntilBreak(), 300);
    }

    // Turning the mini kind off stops its counting but keeps the 100 seconds counted so far; with
    // the long kind off by default, no break is left.
    void disabledKindsCountNothingAndKeepTheirCount()
    {
        Fixture f;
        f.ticks(100);
        f.configure([](BreakReminderConfig &c) { c.miniBreakEnabled = false; });
        QCOMPARE(f.controller.statusText(), QStringLiteral("No breaks enabled"));
        QCOMPARE(f.controller.countdownText(), QStringLiteral("--:--"));
        // 1000 ticks bring no break and the mini count stays at 100.
        QCOMPARE(f.ticksUntilBreak(1000), -1);
        QCOMPARE(f.controller.elapsed(BreakKind::mini), 100.0);

        // A pause still shows its own text when no kind is enabled; 60 s reads as 1m 0s.
        f.controller.pause(60);
        QCOMPARE(f.controller.statusText(), QStringLiteral("Paused for 1m 0s"));
        QCOMPARE(f.controller.countdownText(), QStringLiteral("Paused for 1m 0s"));
        // reset zeroes the held mini count; the 50 ticks after it count nothing while the kind is
        // off, so turning it back on starts from 0 and one tick gives 1.
        f.controller.reset();

        f.ticks(50);
        f.configure([](BreakReminderConfig &c) { c.miniBreakEnabled = true; });
        f.tick();
        QCOMPARE(f.controller.elapsed(BreakKind::mini), 1.0);
    }

    // The countdown is read against the clock, not the last tick, and holds at 0:00 once the end
    // is reached or passed.
    void countdownOfATenSecondBreakNeverGoesNegative()
    {
        Fixture f;
        QCOMPARE(f.ticksUntilBreak(), 300);
        const QDateTime end = f.breakEnd();
        QCOMPARE(f.controller.countdownText(), QStringLiteral("0:10"));
        // 0.3 s on, 9.7 s remain, which the clock form cuts to 0:09.
        f.clock.advance(0.3);
        QCOMPARE(f.controller.countdownText(), QStringLiteral("0:09"));
        // 200 ms before the end, 0.2 s remain, which cuts to 0:00.
        f.clock.set(end.addMSecs(-200));
        QCOMPARE(f.controller.countdownText(), QStringLiteral("0:00"));
        // The timer may fire late: the end has passed and the break still runs.
        f.clock.set(end.addMSecs(700));
        // 700 ms past the end the text still reads 0:00 instead of a negative time.
        QCOMPARE(f.controller.countdownText(), QStringLiteral("0:00"));
        // tick() called directly, without moving the clock, ends the overdue break.
        f.controller.tick();
        QVERIFY(!f.controller.runningKind());
    }

    // Breaks of fractional length: remainingSeconds rounds up, and the break ends on the first
    // tick at or past its end.
    void remainingSecondsRoundUp_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<QString>("traced");
        QTest::addColumn<int>("ticksToEnd");
        QTest::newRow("10 s") << 10.0 << 10 << QStringLiteral("duration=10.0s") << 10;
        // 10.5 s shows 11 seconds at the start; the 11th tick, at 11 s, is the first one past 10.5
        // s.
        QTest::newRow("10.5 s") << 10.5 << 11 << QStringLiteral("duration=10.5s") << 11;
        // A zero-length break still starts and lasts until the next tick.
        QTest::newRow("0 ends on the next tick") << 0.0 << 0 << QStringLiteral("duration=0.0s") << 1;
    }

    void remainingSecondsRoundUp()
    {
        QFETCH(double, duration);
        TraceRecorder trace;
        Fixture f;
        f.configure([&](BreakReminderConfig &c) { c.miniBreakDurationSeconds = duration; });
        QCOMPARE(f.ticksUntilBreak(), 300);
        QTEST(f.controller.model().remainingSeconds(), "remaining");
        QFETCH(QString, traced);
        // The trace gives the configured duration with one decimal.
        QVERIFY(trace.contains(traced));
        QTEST(f.ticksUntilBreakEnds(), "ticksToEnd");
    }

    // Whatever the file says, the break uses a duration and an interval in a
    // sane range, so the countdown and the ring stay meaningful. The stored
    // values are not touched.
    void absurdSettingsAreBoundedWhereUsed_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("interval");
        QTest::addColumn<QString>("before");     // statusText before counting
        QTest::addColumn<int>("ticksToBreak");   // -1: none within 5000 ticks
        QTest::addColumn<int>("remaining");
        QTest::addColumn<QString>("countdown");  // during the break
        // 0.05 minutes is 3 s, hence 3 ticks to the break; a duration of 1e300 s is held at 86400
        // s, one day, which the clock form shows as 1440 minutes.
        QTest::newRow("duration 1e300") << 1e300 << 0.05 << "Next break in 3s" << 3 << 86400 << "1440:00";
        // A negative duration is held at zero.
        QTest::newRow("duration negative") << -1e300 << 0.05 << "Next break in 3s" << 3 << 0 << "0:00";
        // A huge interval is held at 10080 minutes, seven days, so no break comes within 5000
        // ticks.
        QTest::newRow("interval 1e300") << 10.0 << 1e300 << "Next break in 10080m 0s" << -1 << 0 << "";
        // A negative interval is held at zero: the break is due on the first tick.
        QTest::newRow("interval negative") << 10.0 << -1e300 << "Next break in 0s" << 1 << 10 << "0:10";
    }
    void absurdSettingsAreBoundedWhereUsed()
    {
        QFETCH(double, duration);
        QFETCH(double, interval);
        QFETCH(int, ticksToBreak);
        Fixture f;
        f.configure([&](BreakReminderConfig &c) {
            c.miniBreakDurationSeconds = duration;
            c.miniBreakIntervalMinutes = interval;
        });
        QTEST(f.controller.statusText(), "before");
        QCOMPARE(f.ticksUntilBreak(), ticksToBreak);
        // Without a break there is no running model to check.
        if (ticksToBreak < 0)
            return;
        QTEST(f.controller.model().remainingSeconds(), "remaining");
        QTEST(f.controller.countdownText(), "countdown");
        // Whatever was stored, the model's duration stays between 0 and 86400 s.
        QVERIFY(f.controller.model().duration >= 0 && f.controller.model().duration <= 86400);
        // The store still holds the value as written; the bound applies only where the value is
        // used.
        QCOMPARE(f.store.load().breakReminder.miniBreakDurationSeconds, duration);
    }

    // A new interval is read at once: 200 counted seconds against 2 minutes (120 s) leave nothing,
    // so the next tick begins the break.
    void editsApplyAtTheNextTick()
    {
        Fixture f;
        f.ticks(200);
        // 200 of the default 300 seconds counted: 100 s, read as 1m 40s, remain.
        QCOMPARE(f.controller.statusText(), QStringLiteral("Next break in 1m 40s"));
        // Lowered below the counted time: due at once.
        f.configure([](BreakReminderConfig &c) { c.miniBreakIntervalMinutes = 2; });
        QCOMPARE(f.controller.statusText(), QStringLiteral("Next break in 0s"));
        QCOMPARE(f.ticksUntilBreak(), 1);
    }

    void panelsGoToTheChosenDisplays_data()
    {
        QTest::addColumn<bool>("allDisplays");
        QTest::addColumn<bool>("noDisplays");
        QTest::addColumn<QList<QRect>>("panels");
        // With display 2 as main, every display gets a panel, in the display list's order; each is
        // its frame inset by 10% per side, e.g. 1920 x 1080 at the origin gives 1536 x 864 at
        // (192, 108), and 1280 x 1024 at x 1920 gives 1024 x 819 at (2048, 102).
        QTest::newRow("every display, in order")
            << true << false << QList<QRect>{QRect(192, 108, 1536, 864), QRect(2048, 102, 1024, 819)};
        // Only the main display "2" gets a panel.
        QTest::newRow("main display only") << false << false << QList<QRect>{QRect(2048, 102, 1024, 819)};
        // With no display at all no panel is shown, yet the break still runs.
        QTest::newRow("no main display") << false << true << QList<QRect>{};
    }

    void panelsGoToTheChosenDisplays()
    {
        QFETCH(bool, allDisplays);
        QFETCH(bool, noDisplays);
        QFETCH(QList<QRect>, panels);
        TraceRecorder trace;
        Fixture f;
        // The main key is set before the list is cleared, so in the last row it names no display.
        f.displays.setMainKey(QStringLiteral("2"));
        if (noDisplays)
            f.displays.setDisplays({});
        f.configure([&](BreakReminderConfig &c) {
            c.showOnAllDisplays = allDisplays;
            c.accentColorHex = QStringLiteral("#30D158");
            c.overlayMaterial = OverlayMaterial::thick;
        });

        QCOMPARE(f.ticksUntilBreak(), 300);
        QList<QRect> shown;
        for (BreakOverlayWindow *panel : f.panels.panels())
            shown.append(panel->geometry());
        // Compared as a list, so the order of the panels matters.
        QCOMPARE(shown, panels);
        // The trace's screen count equals the number of panels shown, zero included.
        QVERIFY(trace.contains(QStringLiteral("screens=") + QString::number(panels.size())));
        // The model carries the configured accent colour and material.
        QCOMPARE(f.controller.model().accentColor(), colorFromHex(QStringLiteral("#30D158")));
        QCOMPARE(f.controller.model().material(), OverlayMaterial::thick);
        // With no panel at all the break still ends on time.
        QCOMPARE(f.ticksUntilBreakEnds(), 10);
    }

    // An accent that is not a hex colour gives the fallback colour.
    void unreadableAccentGivesTheFallback()
    {
        Fixture f;
        f.configure([](BreakReminderConfig &c) { c.accentColorHex = QStringLiteral("teal"); });
        QCOMPARE(f.ticksUntilBreak(), 300);
        QCOMPARE(f.controller.model().accentColor(), fallbackAccentColor());
    }

    // The tray binds its texts to changed(): every step that can alter them announces it.
    void everyTickAndOperationAnnouncesAChange()
    {
        Fixture f;
        // Each step must raise the number of changed() emissions; the failure message names the
        // step by its index.
        QSignalSpy spy(&f.controller, &BreakReminderController::changed);
        // In order: a tick, a 5 s pause, a tick inside it, a reset, 299 ticks, the 300th that
        // begins the break, one tick within it and a skip.
        const QList<std::function<void()>> steps{
            [&] { f.tick(); },                       // counting
            [&] { f.controller.pause(5); },
            [&] { f.tick(); },                       // paused
            [&] { f.controller.reset(); },
            [&] { f.ticks(299); },
            [&] { f.tick(); },                       // the break begins
            [&] { f.tick(); },                       // on break
            [&] { f.controller.skip(); },
        };
        for (int i = 0; i < steps.size(); ++i) {
            const qsizetype before = spy.count();
            steps[i]();
            // Only "more than before" is asked, since a step such as ticks(299) may emit many
            // times.
            QVERIFY2(spy.count() > before, qPrintable(QString::number(i)));
        }
    }

    // clockText gives m:ss with unbounded minutes; shortDurationText gives "Nm Ss", or only "Ss"
    // under a minute; both cut fractions toward zero and read negatives as zero.
    void durationTexts_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("shortForm");
        QTest::newRow("75") << 75.0 << QStringLiteral("1:15") << QStringLiteral("1m 15s");
        QTest::newRow("725") << 725.0 << QStringLiteral("12:05") << QStringLiteral("12m 5s");
        // 5400 s is 90 minutes and stays so, never 1:30:00.
        QTest::newRow("minutes are not wrapped into hours") << 5400.0 << QStringLiteral("90:00") << QStringLiteral("90m 0s");
        QTest::newRow("3600") << 3600.0 << QStringLiteral("60:00") << QStringLiteral("60m 0s");
        // 59.99 s is cut to 59, not rounded up to a minute.
        QTest::newRow("cut toward zero") << 59.99 << QStringLiteral("0:59") << QStringLiteral("59s");
        QTest::newRow("exactly a minute") << 60.0 << QStringLiteral("1:00") << QStringLiteral("1m 0s");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0:00") << QStringLiteral("0s");
        QTest::newRow("negative reads as zero") << -3.5 << QStringLiteral("0:00") << QStringLiteral("0s");
    }

    void durationTexts()
    {
        QFETCH(double, seconds);
        // Both formats are free functions, checked without a controller.
        QTEST(clockText(seconds), "clock");
        QTEST(shortDurationText(seconds), "shortForm");
    }
};

QTEST_MAIN(BreakReminderControllerTest)
#include "tst_break_reminder_controller.moc"
