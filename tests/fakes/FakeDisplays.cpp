/*
 * Implements the hand-driven display list: each change edits list and emits displaysChanged at
 * once, and mainDisplay resolves the main display by key.
 */
#include "fakes/FakeDisplays.h"

namespace orvella {

std::optional<Display> FakeDisplays::mainDisplay() const
{
    for (const Display &display : list) {
        if (display.key == mainKey)
            return display;
    }
    // When no display has mainKey, the first display is main; an empty list gives none.
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

void FakeDisplays::setDisplays(const DisplayList &displays)
{
    list = displays;
    Q_EMIT displaysChanged();
}

void FakeDisplays::plug(const Display &display)
{
    list.append(display);
    Q_EMIT displaysChanged();
}

void FakeDisplays::unplug(const QString &key)
{
    // Removes every display with that key and notifies even if none matched.
    list.removeIf([&](const Display &d) { return d.key == key; });
    Q_EMIT displaysChanged();
}

void FakeDisplays::resize(const QString &key, const QRect &frame)
{
    for (Display &display : list) {
        if (display.key == key) {
            display.frame = frame;
            // The visible frame is set equal to the new frame.
            display.visibleFrame = frame;
        }
    }
    Q_EMIT displaysChanged();
}

void FakeDisplays::setMainKey(const QString &key)
{
    // Changing the main key emits no displaysChanged.
    mainKey = key;
}

Display FakeDisplays::make(const QString &key, const QRect &frame, const QString &name)
{
    // Example: make("2", rect) is named "Display 2", with frame and visible frame both rect.
    return Display{key, name.isEmpty() ? QStringLiteral("Display ") + key : name, frame, frame};
}

} // namespace orvella
