/*
 * Holds the break panels' observable state; each setter stores a new value and emits changed()
 * only when it differs.
 */
#include "breaks/BreakOverlayModel.h"

#include <QGuiApplication>
#include <QPalette>

namespace orvella {

// Without a QGuiApplication there is no palette to read, so the accent starts as black.
BreakOverlayModel::BreakOverlayModel(QObject *parent)
    : QObject(parent)
    , startTime(QDateTime::currentDateTimeUtc())
    , accentColor_(qGuiApp ? QGuiApplication::palette().color(QPalette::WindowText) : QColor(Qt::black))
{
}

void BreakOverlayModel::setKind(BreakKind kind)
{
    // Equal values return early, so the views don't redraw for nothing.
    if (kind_ == kind)
        return;
    kind_ = kind;
    Q_EMIT changed();
}

void BreakOverlayModel::setRemainingSeconds(int seconds)
{
    if (remainingSeconds_ == seconds)
        return;
    remainingSeconds_ = seconds;
    Q_EMIT changed();
}

void BreakOverlayModel::setTip(const QString &tip)
{
    if (tip_ == tip)
        return;
    tip_ = tip;
    Q_EMIT changed();
}

void BreakOverlayModel::setAccentColor(const QColor &color)
{
    if (accentColor_ == color)
        return;
    accentColor_ = color;
    Q_EMIT changed();
}

void BreakOverlayModel::setMaterial(OverlayMaterial material)
{
    if (material_ == material)
        return;
    material_ = material;
    Q_EMIT changed();
}

} // namespace orvella
