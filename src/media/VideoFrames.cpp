#include "media/VideoFrames.h"

#include "media/VideoInput.h"

#include <QBuffer>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace orvella {

namespace {

// Generous bounds: a poster is worth a few seconds, never a hung thread.
constexpr std::chrono::seconds decodeLimit{30};
constexpr int maxPacketsAfterSeek = 20000;

void fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

std::optional<QImage> toImage(const AVFrame *frame, int rotation, int maxWidth, int scaleFlags, QString *error)
{
    if (frame->width <= 0 || frame->height <= 0 || qint64(frame->width) * frame->height > VideoFrames::maxPixels) {
        fail(error, QStringLiteral("unsupported frame size"));
        return std::nullopt;
    }
    // The picture as shown: non-square pixels widened, then turned upright.
    double shownWidth = frame->width;
    if (frame->sample_aspect_ratio.num > 0 && frame->sample_aspect_ratio.den > 0)
        shownWidth *= av_q2d(frame->sample_aspect_ratio);
    const double shownHeight = frame->height;
    const bool quarterTurn = rotation == 90 || rotation == 270;
    const double uprightWidth = quarterTurn ? shownHeight : shownWidth;
    const double scale = (maxWidth > 0 && uprightWidth > maxWidth) ? maxWidth / uprightWidth : 1.0;
    const int width = std::max(1, int(std::lround(shownWidth * scale)));
    const int height = std::max(1, int(std::lround(shownHeight * scale)));
    if (qint64(width) * height > VideoFrames::maxPixels) {
        fail(error, QStringLiteral("unsupported frame size"));
        return std::nullopt;
    }

    ScaleContext scaler(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                                       AV_PIX_FMT_RGB24, scaleFlags, nullptr, nullptr, nullptr));
    if (!scaler) {
        fail(error, QStringLiteral("unsupported pixel format"));
        return std::nullopt;
    }
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull()) {
        fail(error, QStringLiteral("out of memory"));
        return std::nullopt;
    }
    uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0) {
        fail(error, QStringLiteral("could not convert the frame"));
        return std::nullopt;
    }
    if (rotation != 0)
        image = image.transformed(QTransform().rotate(rotation));
    return image;
}

// How a frame is read: a poster wants the exact frame, a thumbnail wants
// to be cheap.
struct ReadMode
{
    bool probeStreams = true;
    int decoderThreads = 2;
    // Pictures that end before the time and that no other picture refers to
    // are not decoded: they cannot be the answer and nothing later needs them.
    bool skipUnreferenced = false;
    // Pictures before the target are only references on the way to it: their
    // deblocking is left out. The shown picture is filtered as usual; what
    // its references lack differs from the exact frame by less than a
    // thumbnail's pixel can show (measured 39-54 dB PSNR at 320 px).
    bool skipEarlyLoopFilter = false;
    // Stop at the picture whose time span holds the target, without decoding
    // past it to learn that the next one comes later.
    bool stopAtCoveringFrame = false;
    int scaleFlags = SWS_BICUBIC;
};

std::optional<QImage> readFrame(const QString &path, double seconds, int maxWidth, QString *error,
                                const ReadMode &mode)
{
    VideoInput input;
    input.probeStreams = mode.probeStreams;
    input.decoderThreads = mode.decoderThreads;
    if (!input.open(path, decodeLimit, true)) {
        fail(error, input.error);
        return std::nullopt;
    }
    const double duration = input.durationSeconds();
    if (duration > 0 && seconds >= duration) {
        fail(error, QStringLiteral("the time is past the end of the video"));
        return std::nullopt;
    }
    AVStream *stream = input.stream;
    const double timeBase = av_q2d(stream->time_base);
    const int64_t startTime = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t target = startTime + int64_t(std::floor(seconds / timeBase));
    if (av_seek_frame(input.format.get(), stream->index, target, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(input.format.get(), stream->index, startTime, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(input.decoder.get());

    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    Frame shown(av_frame_alloc()); // the latest frame at or before the target
    if (!packet || !frame || !shown) {
        fail(error, QStringLiteral("out of memory"));
        return std::nullopt;
    }
    bool haveShown = false;
    bool draining = false;
    bool drainNow = false;
    int packets = 0;
    double lastEnd = -1.0;

    // A picture that ends before the target is never the answer: the next
    // one still starts at or before it.
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    const int64_t rateFrame = rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), stream->time_base) : 0;
    auto endsBeforeTarget = [&](const AVPacket *candidate) {
        const int64_t length = candidate->duration > 0 ? candidate->duration : rateFrame;
        return length > 0 && candidate->pts != AV_NOPTS_VALUE && candidate->pts + length <= target;
    };
    auto coversTarget = [&](const AVPacket *candidate) {
        const int64_t length = candidate->duration > 0 ? candidate->duration : rateFrame;
        return length > 0 && candidate->pts != AV_NOPTS_VALUE && candidate->pts <= target
            && candidate->pts + length > target;
    };

    auto take = [&]() -> int {
        // 1: the answer is in `shown`; 0: need more input; <0: decoder error or end.
        for (;;) {
            const int received = avcodec_receive_frame(input.decoder.get(), frame.get());
            if (received == AVERROR(EAGAIN))
                return 0;
            if (received < 0)
                return received;
            const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp
                                                                                : frame->pts;
            const bool afterTarget = pts != AV_NOPTS_VALUE && pts > target;
            if (afterTarget && haveShown) {
                av_frame_unref(frame.get());
                return 1;
            }
            av_frame_unref(shown.get());
            av_frame_move_ref(shown.get(), frame.get());
            haveShown = true;
            if (pts != AV_NOPTS_VALUE) {
                const double length = shown->pkt_duration > 0 ? double(shown->pkt_duration) * timeBase : 0.0;
                lastEnd = double(pts - startTime) * timeBase + length;
            }
            if (afterTarget)
                return 1; // the target lies before the first frame: show the first
            // The picture on screen at the target: no need to decode the next one to know.
            if (mode.stopAtCoveringFrame && pts != AV_NOPTS_VALUE && shown->pkt_duration > 0
                && pts + shown->pkt_duration > target)
                return 1;
        }
    };

    int outcome = 0;
    while (outcome == 0) {
        if (input.deadline.passed()) {
            fail(error, QStringLiteral("timed out"));
            return std::nullopt;
        }
        if (!draining) {
            const int read = av_read_frame(input.format.get(), packet.get());
            if (read < 0) {
                draining = true;
                avcodec_send_packet(input.decoder.get(), nullptr);
            } else {
                const bool ours = packet->stream_index == stream->index;
                if (ours) {
                    ++packets;
                    if (mode.skipUnreferenced) {
                        const bool early = endsBeforeTarget(packet.get());
                        input.decoder->skip_frame = early ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
                        if (mode.skipEarlyLoopFilter)
                            input.decoder->skip_loop_filter = early ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
                    }
                    // A broken packet is skipped; the decoder resynchronises on the next one.
                    avcodec_send_packet(input.decoder.get(), packet.get());
                    // Everything the picture on screen at the target needs has come before it:
                    // the decoder can hand out what it holds without reading on.
                    if (mode.stopAtCoveringFrame && coversTarget(packet.get()))
                        drainNow = true;
                }
                av_packet_unref(packet.get());
                if (!ours)
                    continue;
                if (packets > maxPacketsAfterSeek) {
                    fail(error, QStringLiteral("no frame found near the time"));
                    return std::nullopt;
                }
            }
        }
        outcome = take();
        if (outcome == 0 && drainNow && !draining) {
            draining = true;
            avcodec_send_packet(input.decoder.get(), nullptr);
            outcome = take();
        }
        if (outcome < 0 && !draining && outcome != AVERROR_EOF)
            outcome = 0; // a decoding error in one packet: keep reading
        if (outcome < 0 && draining)
            break;
    }
    if (!haveShown) {
        fail(error, QStringLiteral("no frame could be decoded"));
        return std::nullopt;
    }
    // Without a known duration, the last frame answers only for times it covers.
    if (outcome != 1 && duration <= 0 && lastEnd >= 0 && seconds >= lastEnd) {
        fail(error, QStringLiteral("the time is past the end of the video"));
        return std::nullopt;
    }
    return toImage(shown.get(), input.rotationDegrees(), maxWidth, mode.scaleFlags, error);
}

} // namespace

std::optional<QImage> VideoFrames::frameAt(const QString &path, double seconds, int maxWidth, QString *error)
{
    return readFrame(path, seconds, maxWidth, error, ReadMode{});
}

std::optional<QImage> VideoFrames::thumbnailAt(const QString &path, double seconds, int maxWidth, QString *error)
{
    ReadMode mode;
    mode.probeStreams = false;
    mode.decoderThreads = 1;
    mode.skipUnreferenced = true;
    mode.stopAtCoveringFrame = true;
    mode.skipEarlyLoopFilter = true;
    // swscale's bilinear filter widens with the scale, so a large step down
    // still averages every source pixel; it is the cheapest that does.
    mode.scaleFlags = SWS_BILINEAR;
    return readFrame(path, seconds, maxWidth, error, mode);
}

std::optional<QByteArray> VideoFrames::pngAt(const QString &path, double seconds, int maxWidth, QString *error)
{
    const std::optional<QImage> image = frameAt(path, seconds, maxWidth, error);
    if (!image)
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image->save(&buffer, "PNG") || png.isEmpty()) {
        fail(error, QStringLiteral("the frame could not be encoded as PNG"));
        return std::nullopt;
    }
    return png;
}

std::optional<double> VideoFrames::containerDuration(const QString &path, QString *error)
{
    VideoInput input;
    input.probeStreams = false;
    if (!input.open(path, decodeLimit, false)) {
        fail(error, input.error);
        return std::nullopt;
    }
    const double seconds = input.durationSeconds();
    if (seconds <= 0)
        return duration(path, error); // the header does not say: read on
    return seconds;
}

std::optional<QSize> VideoFrames::shownSize(const QString &path, QString *error)
{
    VideoInput input;
    if (!input.open(path, decodeLimit, false)) {
        fail(error, input.error);
        return std::nullopt;
    }
    const AVCodecParameters *parameters = input.stream->codecpar;
    double width = parameters->width;
    const AVRational aspect = av_guess_sample_aspect_ratio(input.format.get(), input.stream, nullptr);
    if (aspect.num > 0 && aspect.den > 0)
        width *= av_q2d(aspect);
    const QSize shown(std::max(1, int(std::lround(width))), parameters->height);
    return input.rotationDegrees() % 180 != 0 ? shown.transposed() : shown;
}

std::optional<double> VideoFrames::duration(const QString &path, QString *error)
{
    VideoInput input;
    if (!input.open(path, decodeLimit, false)) {
        fail(error, input.error);
        return std::nullopt;
    }
    const double seconds = input.durationSeconds();
    if (seconds <= 0) {
        fail(error, QStringLiteral("unknown duration"));
        return std::nullopt;
    }
    return seconds;
}

} // namespace orvella
