/*
 * Does the fake player's load bookkeeping and raises its test-triggered events. It also provides a
 * factory that remembers which surface each player was made for.
 */
#include "fakes/FakePlayer.h"

#include <utility>

namespace orvella {
namespace {
// Shared by all fake players, so item ids stay distinct across players. Counting starts at 1,
// leaving 0 to mean "no item".
PlayerItemId nextItemId = 1;
}

PlayerItemId FakePlayer::load(const QString &newPath, bool newLoop)
{
    ++loadCount;
    path = newPath;
    loop = newLoop;
    // Each load restarts at time 0 and takes the next id, so two loads in a row return n and n +
    // 1.
    time = 0;
    item = nextItemId++;
    return item;
}

void FakePlayer::answerDurations(std::optional<double> duration)
{
    // The queue is taken out first, so a callback that calls loadDuration again waits for the next
    // answer instead of being answered in this loop.
    const auto requests = std::exchange(durationRequests, {});
    for (const auto &request : requests)
        request.second(duration);
}

void FakePlayer::finish(PlayerItemId forItem)
{
    const PlayerItemId which = forItem ? forItem : item;
    Q_EMIT itemEnded(which);
    // Only ending the current item clears it; ending an older item leaves the current load in
    // place.
    if (which == item)
        item = 0;
}

void FakePlayer::stall(PlayerItemId forItem)
{
    Q_EMIT itemStalled(forItem ? forItem : item);
}

void FakePlayer::fail(const QString &error, PlayerItemId forItem)
{
    Q_EMIT itemFailed(forItem ? forItem : item, error);
}

std::unique_ptr<Player> FakePlayerFactory::createPlayer(WallpaperSurface &surface)
{
    auto player = std::make_unique<FakePlayer>();
    created.append({&surface, player.get()});
    return player;
}

FakePlayer *FakePlayerFactory::playerFor(const WallpaperSurface *surface) const
{
    // The first entry for the surface wins. The result is null if no player was made for it or if
    // its player has been destroyed.
    for (const auto &entry : created) {
        if (entry.first == surface)
            return entry.second;
    }
    return nullptr;
}

} // namespace orvella
