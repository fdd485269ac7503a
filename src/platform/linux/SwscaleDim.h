#pragma once

namespace orvella {

// Darkens the X11 output's picture inside its colour conversion, so the dim
// costs nothing. mpv converts every frame to RGB with swscale and has no
// setting for that conversion's contrast. This process therefore provides its
// own sws_setColorspaceDetails(), which libmpv reaches instead of swscale's:
// for the conversion of a player that asks for the dim it passes a contrast
// of `keep`, which scales every colour exactly as a black layer of opacity
// 1 - keep would, and hands everything else to swscale unchanged. A player
// asks through mpv's "sws-bitexact" option: mpv passes it on in the
// conversion's flags, where it is taken off again before the conversion is
// built, and changing it makes mpv rebuild the conversion at its next frame.
class SwscaleDim
{
public:
    // The player option that asks for the dim.
    static constexpr const char *option = "sws-bitexact";

    // Whether libmpv's calls reach this process's function; when not (a
    // build that does not export it), players dim with a filter instead.
    static bool available();
    // The share of each colour that stays in a dimmed player's picture
    // (0 < keep <= 1). One value for the process: its players dim alike.
    static void setKeep(double keep);
};

} // namespace orvella
