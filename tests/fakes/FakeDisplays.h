#pragma once

#include "platform/Displays.h"

namespace orvella {

// Displays a test plugs, unplugs and resizes by hand. The first display is
// the main one unless the test picks another.
class FakeDisplays final : public Displays
{
    Q_OBJECT
public:
    using Displays::Displays;

    DisplayList displays() const override { return list; }
    std::optional<Display> mainDisplay() const override;

    // Each change notifies at once, as the coalesced platform notification would.
    void setDisplays(const DisplayList &displays);
    void plug(const Display &display);
    void unplug(const QString &key);
    void resize(const QString &key, const QRect &frame);
    void setMainKey(const QString &key);

    static Display make(const QString &key, const QRect &frame, const QString &name = {});

private:
    DisplayList list;
    QString mainKey;
};

} // namespace orvella
