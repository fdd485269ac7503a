#include "platform/linux/DesktopOcclusion.h"

#include <QTest>

using namespace orvella;

using Kind = DesktopOcclusion::Kind;
using Window = DesktopOcclusion::Window;
using Layer = DesktopOcclusion::Layer;

Q_DECLARE_METATYPE(QList<DesktopOcclusion::Window>)
Q_DECLARE_METATYPE(QList<DesktopOcclusion::Layer>)

namespace {

// A 1920x1080 display with a 27-pixel panel across the top, as XFCE starts.
const QRect display(0, 0, 1920, 1080);
const QRect topPanel(0, 0, 1920, 27);
const QRect belowPanel(0, 27, 1920, 1053);

Window normal(const QRect &frame)
{
    return Window{frame, Kind::normal, true, true, {}};
}

Window panel(const QRect &frame, const QRect &strut)
{
    return Window{frame, Kind::dock, true, true, strut.isNull() ? QList<QRect>{} : QList<QRect>{strut}};
}

Window desktopWindow(const QRect &frame, bool above)
{
    return Window{frame, Kind::desktop, true, above, {}};
}

Layer managed(Kind kind, const QRect &frame = display, bool opaque = true)
{
    return Layer{frame, kind, true, opaque};
}

Layer unmanaged()
{
    return Layer{display, Kind::popup, false, true};
}

} // namespace

class TestDesktopOcclusion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coverage_data()
    {
        QTest::addColumn<QList<Window>>("windows");
        QTest::addColumn<bool>("covered");

        QTest::newRow("nothing") << QList<Window>{} << false;
        QTest::newRow("one window over everything") << QList<Window>{normal(display)} << true;
        QTest::newRow("two halves") << QList<Window>{normal({0, 0, 960, 1080}), normal({960, 0, 960, 1080})} << true;
        QTest::newRow("a gap of nine pixels")
            << QList<Window>{normal({0, 0, 960, 1080}), normal({969, 0, 951, 1080})} << false;
        // KWin keeps a maximised terminal's character steps: slivers of
        // wallpaper at its sides and above the panel do not count.
        QTest::newRow("maximised terminal with its size steps")
            << QList<Window>{panel({0, 1036, 1920, 44}, {0, 1036, 1920, 44}), normal({2, 0, 1916, 1030})} << true;
        QTest::newRow("a corner of 20 by 20 uncovered")
            << QList<Window>{normal({0, 0, 1920, 1060}), normal({0, 1060, 1900, 20})} << false;
        QTest::newRow("a corner of 6 by 20 uncovered")
            << QList<Window>{normal({0, 0, 1920, 1060}), normal({0, 1060, 1914, 20})} << true;
        // The everyday case: a maximised window below a panel.
        QTest::newRow("panel and maximised window")
            << QList<Window>{panel(topPanel, topPanel), normal(belowPanel)} << true;
        QTest::newRow("panel without strut and window") << QList<Window>{panel(topPanel, {}), normal(belowPanel)} << true;
        // A centred dock reserves the whole edge but covers only its middle:
        // the strips beside it belong to the panel, not to the wallpaper.
        QTest::newRow("short dock reserving the edge")
            << QList<Window>{panel({660, 0, 600, 27}, topPanel), normal(belowPanel)} << true;
        QTest::newRow("panel alone") << QList<Window>{panel(topPanel, topPanel)} << false;
        QTest::newRow("window leaves the work area's edge")
            << QList<Window>{panel(topPanel, topPanel), normal({0, 40, 1920, 1040})} << false;
        QTest::newRow("minimised window")
            << QList<Window>{Window{display, Kind::normal, false, true, {}}} << false;
        QTest::newRow("window below the wallpaper")
            << QList<Window>{Window{display, Kind::normal, true, false, {}}} << false;
        QTest::newRow("a menu does not count") << QList<Window>{Window{display, Kind::popup, true, true, {}}} << false;
        // The desktop window the wallpaper sits on does not hide it; one
        // raised above it does.
        QTest::newRow("desktop window below") << QList<Window>{desktopWindow(display, false)} << false;
        QTest::newRow("desktop window above") << QList<Window>{desktopWindow(display, true)} << true;
        QTest::newRow("see-through desktop window above")
            << QList<Window>{Window{display, Kind::desktop, true, true, {}, true}} << false;
        // A hidden panel's strut no longer reserves anything.
        QTest::newRow("hidden panel's strut")
            << QList<Window>{Window{topPanel, Kind::dock, false, true, {topPanel}}, normal(belowPanel)} << false;
        // A window on another display does nothing here.
        QTest::newRow("window on the next display") << QList<Window>{normal({1920, 0, 1920, 1080})} << false;
    }
    void coverage()
    {
        QFETCH(QList<Window>, windows);
        QFETCH(bool, covered);
        QCOMPARE(DesktopOcclusion::covered(display, windows), covered);
    }

    // Struts count only on their own display: a panel on the left display
    // does not turn a window on the right display into a cover.
    void strutsOfAnotherDisplay()
    {
        const QRect right(1920, 0, 1920, 1080);
        const QList<Window> windows{panel({0, 0, 1920, 27}, {0, 0, 1920, 27}), normal({1920, 27, 1920, 1053})};
        QVERIFY(!DesktopOcclusion::covered(right, windows));
        QCOMPARE(DesktopOcclusion::workArea(right, windows), QRegion(right));
    }

    void placement_data()
    {
        QTest::addColumn<QList<Layer>>("stack"); // bottom to top
        QTest::addColumn<int>("self");
        QTest::addColumn<int>("expected"); // -2 stays, -1 to the bottom, else directly above that index

        const Layer normalWindow = managed(Kind::normal, {100, 100, 400, 300});
        const Layer backdrop = managed(Kind::desktop);
        const Layer seeThrough = managed(Kind::desktop, display, false);

        QTest::newRow("bare desktop, at the bottom") << QList<Layer>{unmanaged(), normalWindow} << 0 << -2;
        QTest::newRow("bare desktop, above a window") << QList<Layer>{normalWindow, unmanaged()} << 1 << -1;
        QTest::newRow("unmanaged windows below do not matter")
            << QList<Layer>{unmanaged(), unmanaged(), normalWindow} << 1 << -2;
        QTest::newRow("opaque desktop above, as when first mapped")
            << QList<Layer>{unmanaged(), backdrop, normalWindow} << 0 << 1;
        QTest::newRow("directly above the opaque desktop") << QList<Layer>{backdrop, unmanaged(), normalWindow} << 1 << -2;
        // A window manager raised the desktop window (a click on it, a closed window).
        QTest::newRow("desktop raised above it") << QList<Layer>{unmanaged(), backdrop} << 0 << 1;
        QTest::newRow("a window slipped in between")
            << QList<Layer>{backdrop, normalWindow, unmanaged()} << 2 << 0;
        // Transparent icons: the wallpaper belongs below them.
        QTest::newRow("below a transparent desktop") << QList<Layer>{unmanaged(), seeThrough} << 0 << -2;
        QTest::newRow("above a transparent desktop") << QList<Layer>{seeThrough, unmanaged()} << 1 << -1;
        // Desktop windows of other displays are not the backdrop of this one.
        QTest::newRow("backdrop of the next display only")
            << QList<Layer>{managed(Kind::desktop, {1920, 0, 1920, 1080}), unmanaged()} << 1 << -1;
        QTest::newRow("the higher of two backdrops")
            << QList<Layer>{backdrop, unmanaged(), backdrop} << 1 << 2;
        // Two wallpapers on one backdrop spanning both displays stay put.
        QTest::newRow("our other wallpaper in between")
            << QList<Layer>{backdrop, unmanaged(), unmanaged(), normalWindow} << 2 << -2;
    }
    void placement()
    {
        QFETCH(QList<Layer>, stack);
        QFETCH(int, self);
        QFETCH(int, expected);
        const auto restack = DesktopOcclusion::placement(display, stack, self);
        if (expected == -2) {
            QVERIFY2(!restack, "restacked although it was in place");
            return;
        }
        QVERIFY(restack);
        QCOMPARE(restack->above.has_value(), expected >= 0);
        if (expected >= 0)
            QCOMPARE(int(*restack->above), expected);

        // After the move it is in place: no second restack, no fight.
        QList<Layer> after = stack;
        const Layer moved = after.takeAt(self);
        const qsizetype target = expected >= 0 ? (expected < self ? expected + 1 : expected) : 0;
        after.insert(target, moved);
        QVERIFY(!DesktopOcclusion::placement(display, after, target));
    }
};

QTEST_GUILESS_MAIN(TestDesktopOcclusion)
#include "tst_desktop_occlusion.moc"
