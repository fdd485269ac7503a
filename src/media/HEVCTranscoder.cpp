/*
 * Sets VideoTranscoder up for HEVC output in a QuickTime container, with libx265 at the medium
 * preset and CRF 18. Cancellation and progress pass straight through.
 */
#include "media/HEVCTranscoder.h"

extern "C" {
#include <libavutil/macros.h>
}

namespace orvella {

HEVCTranscoder::Result HEVCTranscoder::transcode(const QString &sourcePath, const QString &destinationPath,
                                                 const std::atomic<bool> &cancelled,
                                                 const std::function<bool(qint64)> &progress)
{
    VideoTranscoder::Settings settings;
    settings.encoder = "libx265";
    settings.container = "mov";
    // log-level=error keeps x265's own console output down to errors.
    settings.encoderOptions = {{"preset", "medium"}, {"crf", "18"}, {"x265-params", "log-level=error"}};
    // "hvc1" rather than "hev1": the tag QuickTime players require.
    settings.codecTag = MKTAG('h', 'v', 'c', '1');
    return VideoTranscoder::transcode(sourcePath, destinationPath, settings, cancelled, progress);
}

} // namespace orvella
