#pragma once

#include "platform/Player.h"

#include <QList>
#include <QPair>
#include <QPointer>

#include <functional>
#include <optional>

namespace orvella {

// A player that records what it was asked and plays nothing. The test moves
// its clock and raises its events.
class FakePlayer final : public Player
{
    Q_OBJECT
public:
    PlayerItemId load(const QString &path, bool loop) override;
    PlayerItemId currentItem() const override { return item; }
    void play() override { playing = true; }
    void pause() override { playing = false; }
    double rate() const override { return playing && item != 0 ? 1.0 : 0.0; }
    double currentTime() const override { return time; }
    void setMuted(bool value) override { muted = value; }
    void setGravity(VideoGravity value) override { gravity = value; }
    void setDimOpacity(float value) override { dimOpacity = value; }
    void loadDuration(PlayerItemId forItem, std::function<void(std::optional<double>)> done) override
    {
        durationRequests.append({forItem, std::move(done)});
    }
    void seek(PlayerItemId forItem, double seconds) override { seeks.append({forItem, seconds}); }
    void reattach() override { ++reattachCount; }

    // Answers every outstanding duration request.
    void answerDurations(std::optional<double> duration);
    // Raises an event as the platform would, for the given item (default: current).
    void finish(PlayerItemId forItem = 0);
    void stall(PlayerItemId forItem = 0);
    void fail(const QString &error, PlayerItemId forItem = 0);

    PlayerItemId item = 0;
    QString path;
    bool loop = false;
    bool playing = false;
    bool muted = false;
    double time = 0;
    VideoGravity gravity = VideoGravity::resizeAspectFill;
    float dimOpacity = -1;
    int loadCount = 0;
    int reattachCount = 0;
    QList<QPair<PlayerItemId, std::function<void(std::optional<double>)>>> durationRequests;
    QList<QPair<PlayerItemId, double>> seeks;
};

class FakePlayerFactory final : public PlayerFactory
{
public:
    std::unique_ptr<Player> createPlayer(WallpaperSurface &surface) override;
    // Every player made so far, in order; null once destroyed.
    QList<QPair<WallpaperSurface *, QPointer<FakePlayer>>> created;
    FakePlayer *playerFor(const WallpaperSurface *surface) const;
};

} // namespace orvella
