#include "app/TrayCountdownIcon.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

using namespace orvella;

namespace {

using Tone = TrayCountdownIcon::PanelTone;

double luminance(QColor c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The box around the pixels whose alpha is at least `alpha`.
QRect inkBox(const QImage &image, int alpha, const QRect &within = {})
{
    const QRect area = within.isNull() ? image.rect() : within;
    int left = area.right() + 1, right = area.left() - 1, top = area.bottom() + 1, bottom = area.top() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) >= alpha) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return left > right ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The icon as the panel shows it: composited onto the panel's colour.
QImage onPanel(const QImage &icon, QColor panel)
{
    QImage out(icon.size(), QImage::Format_ARGB32);
    out.fill(panel);
    QPainter p(&out);
    p.drawImage(0, 0, icon);
    return out;
}

} // namespace

class TrayCountdownIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clockLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("minutes and seconds") << QStringLiteral("4:59") << QStringList{QStringLiteral("4"), QStringLiteral("59")};
        QTest::newRow("long wait") << QStringLiteral("95:00") << QStringList{QStringLiteral("95"), QStringLiteral("00")};
        QTest::newRow("three-digit minutes") << QStringLiteral("120:05") << QStringList{QStringLiteral("120"), QStringLiteral("05")};
        QTest::newRow("no breaks") << QStringLiteral("--:--") << QStringList{QStringLiteral("--"), QStringLiteral("--")};
        QTest::newRow("paused") << QStringLiteral("Paused for 29m 59s") << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void clockLines()
    {
        QFETCH(QString, text);
        QTEST(TrayCountdownIcon::clockLines(text), "lines");
    }

    // At the sizes panels use, the digits are big and nothing is cut off.
    void legibleAtPanelSizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        for (const int size : {16, 22, 24, 32, 48}) {
            for (const char *text : {"4:59", "95:00", "--:--", "120:00"})
                QTest::addRow("%s at %d", text, size) << QString::fromLatin1(text) << size;
        }
    }
    void legibleAtPanelSizes()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        const QImage image = TrayCountdownIcon::draw(text, size, Tone::dark);
        QCOMPARE(image.size(), QSize(size, size));
        // The glyphs (not their halo) keep off the edges: nothing is clipped.
        const QRect ink = inkBox(image, 180);
        QVERIFY(!ink.isNull());
        QVERIFY2(ink.left() > 0 && ink.top() > 0 && ink.right() < size - 1 && ink.bottom() < size - 1,
                 qPrintable(QStringLiteral("ink %1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
        if (text.startsWith(QLatin1Char('-')))
            return;
        // Each line of digits is at least a third of the icon high.
        const QRect upper = inkBox(image, 180, QRect(0, 0, size, size / 2));
        const QRect lower = inkBox(image, 180, QRect(0, size / 2, size, size - size / 2));
        QVERIFY2(upper.height() >= size / 3, qPrintable(QString::number(upper.height())));
        QVERIFY2(lower.height() >= size / 3, qPrintable(QString::number(lower.height())));
    }

    // Narrow and wide digits sit in the same cells, so the numbers do not
    // shift sideways as they count down.
    void digitsKeepTheirCells()
    {
        const int size = 32;
        const QList<QList<QRectF>> cells = TrayCountdownIcon::cells(QStringLiteral("11:11"), size);
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells, TrayCountdownIcon::cells(QStringLiteral("88:88"), size));
        for (const QList<QRectF> &line : cells) {
            for (const QRectF &cell : line)
                QCOMPARE(cell.width(), cells.first().first().width());
        }
        // Lines of the same length share their columns.
        QCOMPARE(cells.at(0).at(0).left(), cells.at(1).at(0).left());

        // Every cell is inked, and no glyph spills into its neighbour.
        for (const char *text : {"11:11", "88:88", "47:09"}) {
            const QImage image = TrayCountdownIcon::draw(QString::fromLatin1(text), size, Tone::light);
            for (const QList<QRectF> &line : cells) {
                for (const QRectF &cell : line)
                    QVERIFY(!inkBox(image, 250, cell.toAlignedRect()).isNull());
            }
            // Between the two cells of a line there is a column free of glyph ink.
            const QRectF a = cells.at(0).at(0);
            const QRect gap(int(std::floor(a.right())) - 1, int(a.top()), 2, int(a.height()));
            QVERIFY2(inkBox(image, 250, gap).isNull(), text);
        }
    }

    // Light ink on a dark panel, dark ink on a light one, and readable there.
    void toneSuitsThePanel_data()
    {
        QTest::addColumn<int>("tone");
        QTest::addColumn<QColor>("panel");
        QTest::newRow("dark panel") << int(Tone::dark) << QColor(0x2b, 0x2b, 0x2b);
        QTest::newRow("light panel") << int(Tone::light) << QColor(0xee, 0xee, 0xee);
    }
    void toneSuitsThePanel()
    {
        QFETCH(int, tone);
        QFETCH(QColor, panel);
        const QImage image = TrayCountdownIcon::draw(QStringLiteral("8:88"), 24, Tone(tone));
        QColor ink;
        for (int y = 0; y < image.height() && !ink.isValid(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 255) {
                    ink = QColor::fromRgba(image.pixel(x, y));
                    break;
                }
            }
        }
        QVERIFY(ink.isValid());
        QVERIFY2(contrast(ink, panel) >= 7.0, qPrintable(QString::number(contrast(ink, panel))));
        // Even on the wrong panel the halo keeps an outline of the glyphs.
        const QColor wrongPanel = Tone(tone) == Tone::dark ? QColor(0xee, 0xee, 0xee) : QColor(0x2b, 0x2b, 0x2b);
        const QImage shown = onPanel(image, wrongPanel);
        bool halo = false;
        for (int y = 0; y < shown.height() && !halo; ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (contrast(QColor(shown.pixel(x, y)), wrongPanel) >= 2.0
                    && contrast(QColor(shown.pixel(x, y)), ink) >= 2.0) {
                    halo = true;
                    break;
                }
            }
        }
        QVERIFY(halo);
    }

    void pauseShowsThePauseSign()
    {
        const QImage paused = TrayCountdownIcon::draw(QStringLiteral("Paused for 29m 59s"), 22, Tone::dark);
        const QRect ink = inkBox(paused, 250);
        QVERIFY(!ink.isNull());
        // Two bars, side by side: the middle column between them is clear.
        const int middle = ink.center().x();
        QVERIFY(inkBox(paused, 250, QRect(middle, ink.top(), 1, ink.height())).isNull());
        QVERIFY(TrayCountdownIcon::cells(QStringLiteral("Paused for 29m 59s"), 22).isEmpty());
    }

    void highDensityKeepsTheLayout()
    {
        const QImage image = TrayCountdownIcon::draw(QStringLiteral("4:59"), 22, Tone::dark, 2.0);
        QCOMPARE(image.size(), QSize(44, 44));
        QCOMPARE(image.devicePixelRatio(), 2.0);
        QVERIFY(!inkBox(image, 250).isNull());
        const QIcon icon = TrayCountdownIcon::icon(QStringLiteral("4:59"), Tone::dark);
        QVERIFY(icon.availableSizes().contains(QSize(22, 22)));
    }
};

QTEST_MAIN(TrayCountdownIconTest)
#include "tst_tray_countdown_icon.moc"
