#pragma once

#include "breaks/BreakOverlayModel.h"
#include "config/Enumerations.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace orvella {

class Clock;

// The content of a break panel: a rounded card with the title, the countdown
// ring with the remaining time, the tip and the Skip button. Redraws when the
// model changes; while shown, the ring also redraws at the screen's frame rate
// so that it shrinks smoothly.
class BreakOverlayView : public QWidget
{
    Q_OBJECT
public:
    BreakOverlayView(BreakOverlayModel &model, const Clock &clock, QWidget *parent = nullptr);

    BreakOverlayModel &model;

    // A compositor blends the card with what lies below; otherwise the card
    // is painted as an opaque stand-in for the same surface.
    void setTranslucent(bool translucent);
    bool isTranslucent() const { return translucent; }

    // Share of the break that has passed, 0 ... 1; 0 for a duration of 0 or less.
    static double progress(const QDateTime &startTime, double duration, const QDateTime &now);

    // The card's fill for a material in the light or dark appearance.
    static QColor surfaceColor(OverlayMaterial material, bool dark, bool translucent);

    QPushButton *skipButton() const { return skip; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void nextFrame();
    bool isDark() const;
    int frameInterval() const;

    const Clock &clock;
    bool translucent = true;
    OverlayMaterial paintedMaterial = OverlayMaterial::regular;
    QLabel *title = nullptr;
    QWidget *ring = nullptr;
    QLabel *tipLabel = nullptr;
    QPushButton *skip = nullptr;
    QTimer frameTimer;
};

} // namespace orvella
