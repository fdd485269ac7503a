#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace orvella {

// Still frames and durations of video files, read with FFmpeg. Every call
// opens and closes its own demuxer and decoder, so calls are independent and
// may run on any thread. Bad input (empty, truncated, not a video, absurd
// dimensions) gives nothing and a description, never a crash or a hang.
class VideoFrames
{
public:
    // The frame shown at `seconds`, turned upright as the stream's rotation
    // says, at full size or scaled down to at most `maxWidth` pixels wide
    // (0: no limit). Nothing when `seconds` is at or past the end.
    static std::optional<QImage> frameAt(const QString &path, double seconds, int maxWidth = 0,
                                         QString *error = nullptr);

    // A small still for a thumbnail: the frame shown at `seconds`, as
    // frameAt() gives it, for less work. An MP4 or QuickTime file opens
    // without decoding anything, the decoder runs on the calling thread only,
    // pictures before the time that nothing refers to are skipped and the
    // others are not deblocked, decoding stops at the picture on screen at the
    // time, and it is scaled straight to at most `maxWidth` pixels wide.
    static std::optional<QImage> thumbnailAt(const QString &path, double seconds, int maxWidth,
                                             QString *error = nullptr);

    // frameAt() encoded as a PNG file's bytes.
    static std::optional<QByteArray> pngAt(const QString &path, double seconds, int maxWidth = 0,
                                           QString *error = nullptr);

    // The size of the picture as shown: non-square pixels widened, turned upright.
    static std::optional<QSize> shownSize(const QString &path, QString *error = nullptr);

    // The duration in seconds, from the container or else the video stream.
    static std::optional<double> duration(const QString &path, QString *error = nullptr);
    // The same, read from the container's header without decoding anything
    // when the header states it (MP4, QuickTime); otherwise as duration().
    static std::optional<double> containerDuration(const QString &path, QString *error = nullptr);

    // Frames larger than this many pixels are refused rather than decoded.
    static constexpr qint64 maxPixels = qint64(16384) * 16384;
};

} // namespace orvella
