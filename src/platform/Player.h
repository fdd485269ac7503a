#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvella {

class WallpaperSurface;

// One item a player was asked to play. Ids are unique within the process, so
// an event can always be told apart from another player's or an older item's.
using PlayerItemId = quint64;

// How the video is scaled into the surface.
enum class VideoGravity {
    resizeAspectFill, // fills the surface, cropping
    resizeAspect,     // whole video visible, letter-boxed
    resize,           // stretched to the surface
};

// A muted video player drawing into one wallpaper surface. Main thread only.
class Player : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Player() override = default;

    // Replaces whatever was playing with `path`; looping repeats it without
    // end, otherwise the item ends once (itemEnded). Keeps the paused state.
    virtual PlayerItemId load(const QString &path, bool loop) = 0;
    // The item now loaded, 0 when none (nothing asked yet, or it ended or failed).
    virtual PlayerItemId currentItem() const = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    // > 0 while asked to play and an item is loaded, 0 otherwise.
    virtual double rate() const = 0;
    // Playback position of the current item in seconds; 0 when unknown.
    virtual double currentTime() const = 0;

    virtual void setMuted(bool muted) = 0;
    virtual void setGravity(VideoGravity gravity) = 0;
    // Darkens the picture as a black layer of this opacity would; 0 is free.
    virtual void setDimOpacity(float opacity) = 0;

    // Calls `done` once, later, with the item's duration in seconds, or with
    // nothing when it cannot be known (failed, or replaced before it loaded).
    virtual void loadDuration(PlayerItemId item, std::function<void(std::optional<double>)> done) = 0;
    // Seeks `item` to `seconds`; ignored when `item` is no longer loaded.
    virtual void seek(PlayerItemId item, double seconds) = 0;

    // Detaches the picture from the surface and attaches it again (after the
    // displays woke), leaving the item and the paused state as they are.
    virtual void reattach() = 0;

Q_SIGNALS:
    void itemEnded(orvella::PlayerItemId item);
    void itemStalled(orvella::PlayerItemId item);
    void itemFailed(orvella::PlayerItemId item, const QString &error);
};

// Makes the player of one wallpaper surface.
class PlayerFactory
{
public:
    virtual ~PlayerFactory() = default;
    virtual std::unique_ptr<Player> createPlayer(WallpaperSurface &surface) = 0;
};

} // namespace orvella
