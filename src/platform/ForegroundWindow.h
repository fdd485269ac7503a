#pragma once

namespace orvella {

// What the user is working in, as far as a window the program shows unasked
// (a question at start-up, an update found in the background) must respect it.
class ForegroundWindow
{
public:
    virtual ~ForegroundWindow() = default;

    // True while the active window fills its display (a film, a game, a
    // presentation): a window shown now must not take the focus from it.
    virtual bool isFullScreen() const = 0;
};

} // namespace orvella
