#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

namespace orvella {

// Decodes the video stream of a file and encodes it again into a movie of its
// own: the one pipeline behind the HEVC export and the display-size copies.
// Audio is dropped; the stream's rotation is kept. On failure or cancellation
// the destination is removed.
class VideoTranscoder
{
public:
    struct Settings
    {
        QByteArray encoder;   // "libx265", "libx264", ...
        QByteArray container; // muxer: "mov", "mp4", ...
        std::vector<std::pair<QByteArray, QByteArray>> encoderOptions;
        quint32 codecTag = 0; // 0: the container's usual tag
        // The picture as shown (upright, square pixels). Empty keeps the
        // source's stored size and pixel aspect.
        QSize shownSize;
        // Threads of the decoder (0: its own choice) and of the encoder (0:
        // the library's default; x265 keeps its own pool whatever is set).
        int decoderThreads = 2;
        int encoderThreads = 0;
    };

    struct Result
    {
        bool completed = false;
        bool cancelled = false;
        QString error; // why it did not complete
    };

    // `cancelled` is polled between frames; `progress` (optional) is told the
    // number of frames encoded so far and may stop the work by returning false.
    static Result transcode(const QString &sourcePath, const QString &destinationPath, const Settings &settings,
                            const std::atomic<bool> &cancelled,
                            const std::function<bool(qint64 frames)> &progress = {});
};

} // namespace orvella
