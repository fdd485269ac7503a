#pragma once

#include <QList>
#include <QMetaType>
#include <QRect>
#include <QString>

namespace orvella {

// One connected display, as the logic sees it.
struct Display
{
    QString key;        // stable screen key (see ScreenKey.h)
    QString name;       // the name shown to the user
    QRect frame;        // full geometry in desktop coordinates
    QRect visibleFrame; // geometry minus panels and docks
    qreal devicePixelRatio = 1.0; // device pixels per unit of frame

    friend bool operator==(const Display &, const Display &) = default;
};

using DisplayList = QList<Display>;

} // namespace orvella

Q_DECLARE_METATYPE(orvella::Display)
