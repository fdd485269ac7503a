#pragma once

#include <QObject>

namespace orvella {

// The desktop's light or dark preference. No preference reads as light.
class SystemAppearance : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SystemAppearance() override = default;

    virtual bool isDark() const = 0;

Q_SIGNALS:
    // The preference switched between light and dark.
    void changed();
};

} // namespace orvella
