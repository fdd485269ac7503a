#pragma once

#include "breaks/BreakKind.h"
#include "config/Enumerations.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

namespace orvella {

// The state every panel of a break shows. One instance serves all breaks and
// keeps the last break's values after it ended. Each setter that changes an
// observable field emits changed(), which the views redraw on.
class BreakOverlayModel : public QObject
{
    Q_OBJECT
public:
    explicit BreakOverlayModel(QObject *parent = nullptr);

    BreakKind kind() const { return kind_; }
    void setKind(BreakKind kind);

    // The whole seconds shown in the ring.
    int remainingSeconds() const { return remainingSeconds_; }
    void setRemainingSeconds(int seconds);

    QString tip() const { return tip_; }
    void setTip(const QString &tip);

    // The ring's colour and the Skip button's tint.
    QColor accentColor() const { return accentColor_; }
    void setAccentColor(const QColor &color);

    // The card's surface.
    OverlayMaterial material() const { return material_; }
    void setMaterial(OverlayMaterial material);

    // Not observed: the ring reads them at every redraw.
    QDateTime startTime;
    double duration = 0;

    // Called by the Skip button.
    std::function<void()> onSkip = [] {};

Q_SIGNALS:
    void changed();

private:
    BreakKind kind_ = BreakKind::mini;
    int remainingSeconds_ = 0;
    QString tip_;
    QColor accentColor_;
    OverlayMaterial material_ = OverlayMaterial::regular;
};

} // namespace orvella
