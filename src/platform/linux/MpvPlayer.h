#pragma once

#include "platform/Player.h"

#include <QHash>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

struct mpv_handle;
struct mpv_event;

namespace orvella {

// A libmpv player drawing into a native X11 window (the "wid" route). mpv
// picks its video output: OpenGL with hardware decoding where a GPU exists,
// its X11 output where none does. Audio, subtitles, mpv's own configuration,
// scripts, terminal and input bindings stay off.
class MpvPlayer final : public Player
{
    Q_OBJECT
public:
    // `videoOutputs` is mpv's "vo" list, tried in order.
    MpvPlayer(quintptr windowId, const char *videoOutputs);
    ~MpvPlayer() override;

    bool isValid() const { return mpv != nullptr; }
    // Called on an mpv thread when events wait; asks the main thread once.
    void wakeup();

    PlayerItemId load(const QString &path, bool loop) override;
    PlayerItemId currentItem() const override { return item; }
    void play() override;
    void pause() override;
    double rate() const override;
    double currentTime() const override;
    void setMuted(bool muted) override;
    void setGravity(VideoGravity gravity) override;
    void setDimOpacity(float opacity) override;
    void loadDuration(PlayerItemId forItem, std::function<void(std::optional<double>)> done) override;
    void seek(PlayerItemId forItem, double seconds) override;
    void reattach() override;

    // Whether mpv is paused as asked (for tests reading the real state).
    bool mpvPaused() const;

private:
    Q_INVOKABLE void drainEvents();
    void dropStaleWaiters();
    void handle(const mpv_event &event);
    void fileLoaded();
    void answerDurations(PlayerItemId forItem, std::optional<double> duration);
    void applyDim();
    void setPaused(bool paused);

    mpv_handle *mpv = nullptr;
    std::atomic_bool wakeupPending = false;

    PlayerItemId item = 0;
    qint64 entryId = 0;       // mpv's playlist entry id of `item`
    qint64 entriesAdded = 0;  // mpv numbers its playlist entries 1, 2, ...
    qint64 startedEntry = 0;  // the entry mpv last started loading
    bool loaded = false;      // `item` finished loading
    bool paused = true;
    bool stalled = false;
    float dim = 0;
    QString videoOutput;
    QString appliedDim;       // the dim filter or contrast now set, empty when none
    std::optional<double> pendingSeek;
    std::vector<std::pair<PlayerItemId, std::function<void(std::optional<double>)>>> durationWaiters;
};

class MpvPlayerFactory final : public PlayerFactory
{
public:
    MpvPlayerFactory();
    std::unique_ptr<Player> createPlayer(WallpaperSurface &surface) override;

private:
    const char *outputs = "gpu,x11";
};

} // namespace orvella
