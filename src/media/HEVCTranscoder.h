#pragma once

#include "media/VideoTranscoder.h"

#include <QString>

#include <atomic>
#include <functional>

namespace orvella {

// Transcodes the video stream of a file into an HEVC QuickTime movie tagged
// "hvc1" (libx265, high quality), keeping the stream's rotation. Audio is
// dropped. On failure or cancellation the destination is removed.
class HEVCTranscoder
{
public:
    using Result = VideoTranscoder::Result;

    // `cancelled` is polled between frames; `progress` (optional) is told the
    // number of frames encoded so far and may stop the export by returning false.
    static Result transcode(const QString &sourcePath, const QString &destinationPath,
                            const std::atomic<bool> &cancelled,
                            const std::function<bool(qint64 frames)> &progress = {});
};

} // namespace orvella
