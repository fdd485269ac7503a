#include "media/DisplayCopyTranscoder.h"

namespace orvella {

DisplayCopyTranscoder::Result DisplayCopyTranscoder::transcode(const QString &sourcePath,
                                                               const QString &destinationPath,
                                                               const QSize &shownSize,
                                                               const std::atomic<bool> &cancelled,
                                                               const std::function<bool(qint64)> &progress)
{
    if (shownSize.isEmpty())
        return {false, false, QStringLiteral("no size for the copy")};
    VideoTranscoder::Settings settings;
    settings.encoder = "libx264";
    settings.container = "mp4";
    // CRF 20 is indistinguishable from the source shrunk to the display at
    // that display's own size; "veryfast" keeps the one-time cost low and
    // gives a stream that decodes more cheaply than a typical 1080p clip.
    settings.encoderOptions = {{"preset", "veryfast"}, {"crf", "20"}, {"profile", "high"}};
    settings.shownSize = shownSize;
    settings.decoderThreads = 1;
    settings.encoderThreads = 1;
    return VideoTranscoder::transcode(sourcePath, destinationPath, settings, cancelled, progress);
}

} // namespace orvella
