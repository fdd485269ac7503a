#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

namespace orvella {

// The break countdown drawn as a tray icon. A tray has no text title on
// Linux, so the text goes into the icon itself: minutes on the upper line,
// seconds on the lower, each digit in a cell of its own width so the
// numbers do not jiggle as they count down. A text that is no clock (a
// pause) shows the pause sign; the tool tip carries the whole text.
class TrayCountdownIcon
{
public:
    enum class PanelTone { light, dark };

    // The icon for a square of `size` device-independent pixels. The ink is
    // dark on a light panel and light on a dark one, with a thin halo of the
    // other tone so it still reads if the panel's tone was guessed wrong.
    static QImage draw(const QString &countdownText, int size, PanelTone panel, qreal devicePixelRatio = 1.0);

    // The same drawing at the sizes panels commonly ask for.
    static QIcon icon(const QString &countdownText, PanelTone panel);

    // Where draw() puts each character, in device-independent pixels, line by
    // line; empty when the text is no clock.
    static QList<QList<QRectF>> cells(const QString &countdownText, int size);

    // The two lines of a clock text ("4:59" -> "4", "59"; "--:--" -> "--", "--");
    // empty when the text is no clock.
    static QStringList clockLines(const QString &countdownText);
};

} // namespace orvella
