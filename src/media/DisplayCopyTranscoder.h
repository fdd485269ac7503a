#pragma once

#include "media/VideoTranscoder.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <functional>

namespace orvella {

// Makes a copy of a video at a display's size: H.264 (libx264) in an MP4,
// scaled so that the picture as shown measures `shownSize`, rotation kept,
// audio dropped. It decodes and encodes on the calling thread alone, so a copy
// made in the background leaves the other cores to the wallpaper itself.
class DisplayCopyTranscoder
{
public:
    using Result = VideoTranscoder::Result;

    static Result transcode(const QString &sourcePath, const QString &destinationPath, const QSize &shownSize,
                            const std::atomic<bool> &cancelled,
                            const std::function<bool(qint64 frames)> &progress = {});
};

} // namespace orvella
