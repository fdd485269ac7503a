#pragma once

#include "rotation/RotationEngine.h"

#include <QList>
#include <QSet>
#include <QString>

namespace orvella {

// An engine with one window per listed screen key that records what it was
// told to play, and lets the test fire the engine's events.
class FakeRotationEngine final : public RotationEngine
{
public:
    struct PlayCall
    {
        QString screenKey;
        QString videoPath;
        bool loop = false;
        VideoRenderPattern pattern = VideoRenderPattern::fill;
        double startOffsetPercent = 0;
    };

    QSet<QString> windowKeys;
    QList<PlayCall> plays;
    std::function<void(const QString &)> onVideoEnded;
    std::function<void(const QString &)> onVideoGaveUp;
    std::function<void()> onScreensChanged;

    bool play(const QString &screenKey, const QString &videoPath, bool loop, VideoRenderPattern pattern,
              double startOffsetPercent) override
    {
        if (!windowKeys.contains(screenKey))
            return false;
        plays.append(PlayCall{screenKey, videoPath, loop, pattern, startOffsetPercent});
        return true;
    }
    void setOnVideoEnded(std::function<void(const QString &)> callback) override { onVideoEnded = std::move(callback); }
    void setOnVideoGaveUp(std::function<void(const QString &)> callback) override { onVideoGaveUp = std::move(callback); }
    void setOnScreensChanged(std::function<void()> callback) override { onScreensChanged = std::move(callback); }

    // The calls since the last take, cleared.
    QList<PlayCall> take()
    {
        QList<PlayCall> calls;
        calls.swap(plays);
        return calls;
    }
};

} // namespace orvella
