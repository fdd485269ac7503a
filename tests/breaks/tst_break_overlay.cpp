/*
 * Tests the break overlay parts: reading and writing the accent colour as hex, where the overlay
 * window sits on a display and how it keeps out of focus, the surface colour of each material, and
 * what BreakOverlayView draws from a BreakOverlayModel and a FakeClock. ViewFixture starts a break
 * at the fake clock's current time, so advancing the clock moves the countdown ring; tests then
 * sample pixels of a grabbed image at points on the ring. Colours are compared within a tolerance
 * because antialiasing and translucency shift them slightly.
 */
#include "breaks/AccentColor.h"
#include "breaks/BreakOverlayModel.h"
#include "breaks/panels/BreakOverlayView.h"
#include "breaks/panels/BreakOverlayWindow.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakeFloatingPanels.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <cmath>

using namespace orvella;

// Registers OverlayMaterial with the meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(orvella::OverlayMaterial)

namespace {

// The accent the fixture sets; ring pixels are matched against it.
const QColor accent(0x30, 0xD1, 0x58);

// Each of red, green and blue may differ by at most the tolerance, alpha is ignored:
// (0x30,0xD1,0x58) against (0x40,0xC0,0x60) differs by 16, 17 and 8, so it is near at the default
// 40.
bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A view of a break that began at the fake clock's start.
struct ViewFixture
{
    FakeClock clock;
    BreakOverlayModel model;
    // Declared after clock and model so both exist when the view takes them.
    BreakOverlayView view{model, clock};

    // The break starts now, so elapsed time is exactly what a test advances; remaining seconds
    // round up, e.g. 75 stays 75 and 0 stays 0. The 1536x864 view is the panel size for a
    // 1920x1080 frame.
    explicit ViewFixture(double duration)
    {
        model.startTime = clock.now();
        model.duration = duration;
        model.setRemainingSeconds(int(std::ceil(duration)));
        model.setAccentColor(accent);
        model.setTip(QStringLiteral("Take five slow, deep breaths."));
        view.resize(1536, 864);
        view.show();
    }

    QImage render()
    {
        // grab renders the view to a pixmap, so no screen compositing is involved.
        return view.grab().toImage();
    }

    // The point on the ring's centre line at a clock position (0 = twelve o'clock, 3 = three).
    QPoint onRing(double hour) const
    {
        const QWidget *ring = view.findChild<QWidget *>(QStringLiteral("ring"));
        // Assumes the ring is centred at 130,130 in the ring widget with its centre line at radius
        // 125; if the ring's drawing changes, samples miss the stroke.
        const QPointF centre = QPointF(ring->mapTo(&view, QPoint(0, 0))) + QPointF(130, 130);
        const double angle = hour / 12.0 * 2 * M_PI;
        // Screen y grows downward, hence the minus: hour 0 gives the top of the ring, hour 3 gives
        // centre.x + 125 at centre height.
        return QPointF(centre.x() + 125 * std::sin(angle), centre.y() - 125 * std::cos(angle)).toPoint();
    }
};

} // namespace

class BreakOverlayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colorFromHexReadsSixDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: the fallback colour
        QTest::newRow("with number sign") << QStringLiteral("#0A84FF") << QStringLiteral("#0A84FF");
        QTest::newRow("without number sign") << QStringLiteral("30D158") << QStringLiteral("#30D158");
        QTest::newRow("white space around") << QStringLiteral("  #30D158\n") << QStringLiteral("#30D158");
        QTest::newRow("lower case") << QStringLiteral("#30d158") << QStringLiteral("#30D158");
        QTest::newRow("plus sign counts as a character") << QStringLiteral("#+0A84F") << QStringLiteral("#00A84F");
        QTest::newRow("five digits") << QStringLiteral("#30D15") << QString();
        QTest::newRow("eight digits") << QStringLiteral("#30D158FF") << QString();
        QTest::newRow("not all hex digits") << QStringLiteral("#30D15G") << QString();
        QTest::newRow("C prefix is not hex") << QStringLiteral("0x30D1") << QString();
        QTest::newRow("two number signs") << QStringLiteral("##30D158") << QString();
        QTest::newRow("sign only") << QStringLiteral("#") << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void colorFromHexReadsSixDigits()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QColor color = colorFromHex(text);
        // Every result is opaque, the fallback included.
        QCOMPARE(color.alphaF(), 1.0f);
        if (expected.isEmpty()) {
            // An empty expectation means the text is rejected, giving the fallback colour, which
            // writes as #0A84FF.
            QCOMPARE(color, fallbackAccentColor());
            QCOMPARE(hexFromColor(color), QStringLiteral("#0A84FF"));
        } else {
            QCOMPARE(hexFromColor(color), expected);
            // Checks that the parsed colour agrees with what Qt's own parser makes of the expected
            // text.
            QCOMPARE(color.rgb(), QColor(expected).rgb());
        }
    }

    void hexFromColorWritesUpperCaseDigits_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("text");
        QTest::newRow("pure red") << QColor::fromRgbF(1, 0, 0) << QStringLiteral("#FF0000");
        QTest::newRow("upper-case digits") << QColor(0xab, 0xcd, 0xef) << QStringLiteral("#ABCDEF");
        // 0.5 × 255 = 127.5 rounds up to 128, written 80.
        QTest::newRow("halves round away from zero") << QColor::fromRgbF(0.5f, 0.5f, 0.5f) << QStringLiteral("#808080");
        // 0.002 × 255 = 0.51 rounds to 1, written 01, where truncating would give 00.
        QTest::newRow("nearest, not truncated") << QColor::fromRgbF(0.998f, 0.002f, 0) << QStringLiteral("#FE0100");
        QTest::newRow("opacity dropped") << QColor(1, 2, 3, 4) << QStringLiteral("#010203");
        QTest::newRow("other colour models") << QColor::fromHsv(120, 255, 255) << QStringLiteral("#00FF00");
        // An invalid colour writes as the fallback.
        QTest::newRow("invalid colour") << QColor() << QStringLiteral("#0A84FF");
        QTest::newRow("outside sRGB is held within two digits")
            << QColor::fromRgbF(1.25f, -0.1f, 0.5f) << QStringLiteral("#FF0080");
    }

    void hexFromColorWritesUpperCaseDigits()
    {
        QFETCH(QColor, color);
        QTEST(hexFromColor(color), "text");
    }

    void hexRoundTrips()
    {
        // #7F8081 holds values either side of the half-way point, where rounding could drift on a
        // round trip.
        for (const char *text : {"#30D158", "#000000", "#FFFFFF", "#0A84FF", "#7F8081"})
            QCOMPARE(hexFromColor(colorFromHex(QLatin1String(text))), QLatin1String(text));
    }

    void panelCoversEightyPercentOfTheVisibleFrame_data()
    {
        QTest::addColumn<QRect>("visibleFrame");
        QTest::addColumn<QRect>("panel");
        // A 10% margin on each side: 1920 × 0.1 = 192 and 1080 × 0.1 = 108, leaving 1536x864.
        QTest::newRow("1920x1080 at the origin") << QRect(0, 0, 1920, 1080) << QRect(192, 108, 1536, 864);
        QTest::newRow("right of the main display, below a panel")
            << QRect(1920, 40, 2560, 1400) << QRect(2176, 180, 2048, 1120);
        // Negative origins work too: −1280 + 128 = −1152.
        QTest::newRow("left of the main display") << QRect(-1280, 0, 1280, 1000) << QRect(-1152, 100, 1024, 800);
    }

    void panelCoversEightyPercentOfTheVisibleFrame()
    {
        QFETCH(QRect, visibleFrame);
        QFETCH(QRect, panel);
        QCOMPARE(BreakOverlayWindow::panelRect(visibleFrame), panel);

        FakeClock clock;
        BreakOverlayModel model;
        // The full frame reaches 40 pixels higher than the visible frame, so a window placed from
        // the wrong one would sit too high.
        orvella::Display display = FakeDisplays::make(QStringLiteral("7"), visibleFrame.adjusted(0, -40, 0, 0));
        display.visibleFrame = visibleFrame;
        BreakOverlayWindow window(display, model, clock, nullptr);
        QCOMPARE(window.geometry(), panel);
    }

    void panelNeverTakesFocusAndFallsBackToASolidCard_data()
    {
        QTest::addColumn<bool>("compositor");
        QTest::newRow("compositor running") << true;
        QTest::newRow("no compositor") << false;
    }

    void panelNeverTakesFocusAndFallsBackToASolidCard()
    {
        QFETCH(bool, compositor);
        FakeClock clock;
        BreakOverlayModel model;
        FakeFloatingPanels floating;
        // The fake's translucent flag stands for whether a compositor is running.
        floating.translucent = compositor;
        BreakOverlayWindow window(FakeDisplays::make(QStringLiteral("1"), QRect(0, 0, 1920, 1080)), model, clock,
                                  &floating);
        QCOMPARE(floating.prepared.size(), 1);
        // The window's handle is handed to the floating-panel setup exactly once, during
        // construction.
        QCOMPARE(floating.prepared.first().data(), window.windowHandle());
        QVERIFY(window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(window.windowFlags().testFlag(Qt::BypassWindowManagerHint));
        QVERIFY(window.testAttribute(Qt::WA_ShowWithoutActivating));

        // Shows the window; the checks below hold only once it is visible.
        window.orderFrontRegardless();
        QVERIFY(window.isVisible());
        QCOMPARE(window.testAttribute(Qt::WA_TranslucentBackground), compositor);
        QCOMPARE(window.view()->isTranslucent(), compositor);
        // Without a compositor the rounded corners are cut from the window's shape.
        QCOMPARE(window.mask().isEmpty(), compositor);
        if (!compositor) {
            QVERIFY(!window.mask().contains(QPoint(0, 0)));
            QVERIFY(window.mask().contains(QPoint(12, 0)));
            // The corner pixel is cut, a point 12 pixels along the top edge is kept, and so is the
            // centre of the 1536x864 panel.
            QVERIFY(window.mask().contains(QPoint(768, 432)));
        }
        const QColor card = window.grab().toImage().pixelColor(20, 20);
        // A pixel inside the card is fully opaque only when there is no compositor.
        QCOMPARE(card.alpha() == 255, !compositor);
    }

    void materialsAreDistinctSurfaces()
    {
        // For each of the four dark and translucent combinations, every material must give a
        // colour not yet seen in that combination, with alpha below 255 exactly when translucent
        // and lightness below 128 exactly when dark.
        for (bool dark : {false, true}) {
            for (bool translucent : {false, true}) {
                QList<QRgb> seen;
                for (OverlayMaterial material : allCases<OverlayMaterial>()) {
                    const QColor surface = BreakOverlayView::surfaceColor(material, dark, translucent);
                    QVERIFY(!seen.contains(surface.rgba()));
                    seen.append(surface.rgba());
                    QCOMPARE(surface.alpha() < 255, translucent);
                    QCOMPARE(surface.lightness() < 128, dark);
                }
            }
        }
    }

    void titleFollowsTheKind()
    {
        ViewFixture f(10);
        const QLabel *title = f.view.findChild<QLabel *>(QStringLiteral("title"));
        // The model's default kind reads as a mini break; changing the kind updates the label at
        // once.
        QCOMPARE(title->text(), QStringLiteral("Mini Break"));
        f.model.setKind(BreakKind::long_);
        QCOMPARE(title->text(), QStringLiteral("Long Break"));
        QCOMPARE(f.view.findChild<QLabel *>(QStringLiteral("tip"))->text(), QStringLiteral("Take five slow, deep breaths."));
    }

    void ringShrinksFromTwelveOClock_data()
    {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<QList<double>>("accentAt");  // clock positions drawn in the accent colour
        QTest::addColumn<QList<double>>("trackAt");   // clock positions showing only the track
        // With a 75-second break, the accent arc starts at twelve and runs clockwise over the
        // share still remaining.
        QTest::newRow("start: full ring") << 0.0 << QList<double>{0, 3, 6, 9, 11.5} << QList<double>{};
        QTest::newRow("half way: the left half is gone") << 37.5 << QList<double>{0.3, 3, 5.7} << QList<double>{6.5, 9, 11.5};
        // 60 of 75 seconds gone leaves one fifth, 12 / 5 = 2.4 clock hours: accent at 0.3 and 2,
        // only track from 3 onward.
        QTest::newRow("four fifths") << 60.0 << QList<double>{0.3, 2} << QList<double>{3, 6, 9};
        QTest::newRow("over") << 75.0 << QList<double>{} << QList<double>{0.5, 3, 6, 9};
    }

    void ringShrinksFromTwelveOClock()
    {
        QFETCH(double, elapsed);
        QFETCH(QList<double>, accentAt);
        QFETCH(QList<double>, trackAt);
        ViewFixture f(75);
        f.clock.advance(elapsed);
        const QImage image = f.render();
        for (double hour : accentAt)
            QVERIFY2(near(image.pixelColor(f.onRing(hour)), accent), qPrintable(QString::number(hour)));
        for (double hour : trackAt)
            QVERIFY2(!near(image.pixelColor(f.onRing(hour)), accent, 60), qPrintable(QString::number(hour)));
    }

    void zeroDurationRingStaysFull()
    {
        // With no duration there is nothing to count down: the ring is full and stays so as time
        // passes.
        ViewFixture f(0);
        const QImage before = f.render();
        for (double hour : {0.0, 3.0, 6.0, 9.0})
            QVERIFY(near(before.pixelColor(f.onRing(hour)), accent));
        f.clock.advance(10);
        // An identical image after ten seconds shows the clock does not move the ring here.
        QCOMPARE(f.render(), before);
    }

    void numeralFollowsRemainingSeconds()
    {
        ViewFixture f(75);
        const QImage at75 = f.render();
        // The clock never moves in this test, so any change comes from the remaining seconds
        // alone.
        f.model.setRemainingSeconds(74);
        const QImage at74 = f.render();
        QVERIFY(at75 != at74);
        f.model.setRemainingSeconds(75);
        // Restoring 75 gives the exact earlier image.
        QCOMPARE(f.render(), at75);
    }

    void onlyAClickSkips()
    {
        ViewFixture f(75);
        int skips = 0;
        f.model.onSkip = [&] { ++skips; };
        QPushButton *skip = f.view.skipButton();
        QCOMPARE(skip->text(), QStringLiteral("Skip"));
        // With no focus policy the button can never receive key presses.
        QCOMPARE(skip->focusPolicy(), Qt::NoFocus);
        // Keys the user was typing when the break began go nowhere, even
        // should the panel's window be made active.
        f.view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.view));
        QVERIFY(QApplication::focusWidget() != skip);
        for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(f.view.windowHandle(), Qt::Key(key));
        QCOMPARE(skips, 0);
        // A mouse click is the only input that calls onSkip.
        QTest::mouseClick(skip, Qt::LeftButton);
        QCOMPARE(skips, 1);
    }
};

// Builds the application object and runs each private slot as a test, with each _data slot
// supplying its rows.
QTEST_MAIN(BreakOverlayTest)
#include "tst_break_overlay.moc"
