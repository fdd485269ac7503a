/*
 * Decodes the chosen video stream of one file and encodes it again into a new movie, through an
 * Export job that lives only for one transcode() call. run() first opens the input with its
 * decoder, then builds the encoder, output stream and file from the decoder's size, colour and
 * time base, so the order is fixed. pump() then sends each read packet to the decoder, scales each
 * decoded frame to the encoder's size and format, restamps it with a rising pts, encodes it, and
 * writes each packet interleaved. Frames, packets and the scaler are reused for the whole run, and
 * any failure or stop removes the partly written file.
 */
#include "media/VideoTranscoder.h"

#include "media/VideoInput.h"

#include <QFile>

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>

namespace orvella {

namespace {

// A long clip takes a long time on a slow machine; only a stuck file should hit this.
constexpr std::chrono::hours transcodeLimit{6};

// Holds references to the caller's arguments, so it must not outlive the transcode() call that
// builds it.
class Export
{
public:
    Export(const QString &source, const QString &destination, const VideoTranscoder::Settings &settings,
           const std::atomic<bool> &cancelled, const std::function<bool(qint64)> &progress)
        : source(source)
        , destination(destination)
        , settings(settings)
        , cancelled(cancelled)
        , progress(progress)
    {
    }

    VideoTranscoder::Result run()
    {
        VideoTranscoder::Result result;
        // Each stage runs only when the one before it succeeded, and failWith keeps the text of
        // the failure that stopped the chain.
        const bool ok = openInput() && openOutput() && pump();
        // Closing the output flushes and closes the file before it is judged or removed.
        output.reset();
        // A stop takes precedence over any recorded error. The destination is removed even when it
        // was never created; QFile::remove then just returns false.
        if (ok) {
            result.completed = true;
        } else {
            result.cancelled = stopped;
            result.error = stopped ? QStringLiteral("cancelled") : error;
            QFile::remove(destination);
        }
        return result;
    }

private:
    bool failWith(const QString &text)
    {
        error = text;
        return false;
    }
    // Appends the library's description of the error code after a colon.
    bool failWith(const QString &what, int code) { return failWith(what + QStringLiteral(": ") + ffmpegError(code)); }

    bool openInput()
    {
        // This must be set before open(), which creates the decoder with this many threads.
        input.decoderThreads = settings.decoderThreads;
        // The six-hour limit sets the input's deadline, which pump() checks before every read.
        if (!input.open(source, transcodeLimit, true))
            return failWith(input.error);
        return true;
    }

    bool openOutput()
    {
        // The lookup is by name, so a specific implementation such as "libx265" is picked rather
        // than any encoder of the codec.
        const AVCodec *codec = avcodec_find_encoder_by_name(settings.encoder.constData());
        if (!codec)
            return failWith(QStringLiteral("the encoder %1 is not available").arg(QString::fromLatin1(settings.encoder)));

        AVFormatContext *context = nullptr;
        int result = avformat_alloc_output_context2(&context, nullptr, settings.container.constData(),
                                                    QFile::encodeName(destination).constData());
        if (result < 0 || !context)
            return failWith(QStringLiteral("could not create the movie"), result);
        // From here the output context is owned by `output`, which run() releases on success and
        // failure alike.
        output.reset(context);

        encoder.reset(avcodec_alloc_context3(codec));
        if (!encoder)
            return failWith(QStringLiteral("out of memory"));
        const AVCodecContext *decoder = input.decoder.get();
        // 4:2:0 needs even dimensions.
        if (settings.shownSize.isEmpty()) {
            // Clearing the low bit rounds down to even: 1921x1081 becomes 1920x1080. The max(2, …)
            // keeps a one-pixel source from giving zero.
            encoder->width = std::max(2, decoder->width & ~1);
            encoder->height = std::max(2, decoder->height & ~1);
            encoder->sample_aspect_ratio = decoder->sample_aspect_ratio;
        } else {
            // Square pixels, stored as the source is so that its rotation still applies.
            const bool quarterTurn = input.rotationDegrees() % 180 != 0;
            const QSize stored = quarterTurn ? settings.shownSize.transposed() : settings.shownSize;
            encoder->width = std::max(2, stored.width() & ~1);
            encoder->height = std::max(2, stored.height() & ~1);
            encoder->sample_aspect_ratio = AVRational{1, 1};
        }
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        // The encoder shares the input stream's time base, so decoded timestamps need no rescaling
        // before encoding.
        encoder->time_base = input.stream->time_base;
        encoder->framerate = av_guess_frame_rate(input.format.get(), input.stream, nullptr);
        encoder->color_primaries = decoder->color_primaries;
        encoder->color_trc = decoder->color_trc;
        encoder->colorspace = decoder->colorspace;
        encoder->color_range = decoder->color_range;
        // The encoder must be told before avcodec_open2 to put its global headers in extradata,
        // which the next steps copy into the stream.
        if (output->oformat->flags & AVFMT_GLOBALHEADER)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (settings.encoderThreads > 0)
            encoder->thread_count = settings.encoderThreads;
        AVDictionary *options = nullptr;
        for (const auto &[key, value] : settings.encoderOptions)
            av_dict_set(&options, key.constData(), value.constData(), 0);
        // The dictionary is freed whether or not opening succeeded; options the encoder did not
        // use are left in it and ignored.
        result = avcodec_open2(encoder.get(), codec, &options);
        av_dict_free(&options);
        if (result < 0)
            return failWith(QStringLiteral("could not start the encoder"), result);

        stream = avformat_new_stream(output.get(), nullptr);
        if (!stream)
            return failWith(QStringLiteral("out of memory"));
        // This must follow avcodec_open2, because the copied parameters include extradata filled
        // in by opening.
        result = avcodec_parameters_from_context(stream->codecpar, encoder.get());
        if (result < 0)
            return failWith(QStringLiteral("could not describe the stream"), result);
        if (settings.codecTag != 0)
            stream->codecpar->codec_tag = settings.codecTag;
        // The muxer may change this time base when the header is written, which is why
        // drainEncoder rescales every packet.
        stream->time_base = encoder->time_base;
        stream->avg_frame_rate = encoder->framerate;
        size_t matrixSize = 0;
        const uint8_t *matrix = av_stream_get_side_data(input.stream, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize);
        // The source's rotation is copied byte for byte. If the allocation fails, the movie is
        // written without it.
        if (matrix && matrixSize > 0) {
            uint8_t *copy = av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, matrixSize);
            if (copy)
                std::memcpy(copy, matrix, matrixSize);
        }

        result = avio_open2(&output->pb, QFile::encodeName(destination).constData(), AVIO_FLAG_WRITE, nullptr,
                            nullptr);
        if (result < 0)
            return failWith(QStringLiteral("could not write the movie"), result);
        result = avformat_write_header(output.get(), nullptr);
        if (result < 0)
            return failWith(QStringLiteral("could not write the movie"), result);

        frame.reset(av_frame_alloc());
        converted.reset(av_frame_alloc());
        inPacket.reset(av_packet_alloc());
        outPacket.reset(av_packet_alloc());
        if (!frame || !converted || !inPacket || !outPacket)
            return failWith(QStringLiteral("out of memory"));
        // This buffer is allocated once and reused for every frame.
        converted->format = encoder->pix_fmt;
        converted->width = encoder->width;
        converted->height = encoder->height;
        result = av_frame_get_buffer(converted.get(), 0);
        if (result < 0)
            return failWith(QStringLiteral("out of memory"), result);
        return true;
    }

    bool shouldStop()
    {
        // Returning false from `progress` counts as a cancellation, not an error. Both paths set
        // `stopped`, which run() reports.
        if (cancelled.load() || (progress && !progress(framesEncoded))) {
            stopped = true;
            return true;
        }
        return false;
    }

    bool pump()
    {
        bool inputEnded = false;
        while (!inputEnded) {
            if (shouldStop())
                return false;
            if (input.deadline.passed())
                return failWith(QStringLiteral("timed out"));
            const int read = av_read_frame(input.format.get(), inPacket.get());
            // An interrupted blocking read reports AVERROR_EXIT and is treated as the same
            // timeout.
            if (read == AVERROR_EXIT)
                return failWith(QStringLiteral("timed out"));
            if (read < 0) {
                // The end, or damage past which nothing can be read: keep what was decoded.
                inputEnded = true;
                // A null packet puts the decoder into draining mode. The following drainDecoder()
                // returns its buffered frames until AVERROR_EOF, and the loop then ends.
                avcodec_send_packet(input.decoder.get(), nullptr);
            } else {
                // Packets of every other stream, such as audio, are unreffed without being
                // decoded.
                if (inPacket->stream_index == input.stream->index)
                    avcodec_send_packet(input.decoder.get(), inPacket.get()); // a broken packet is skipped
                av_packet_unref(inPacket.get());
            }
            if (!drainDecoder())
                return false;
        }
        // Failing here avoids writing a movie with no frames.
        if (framesEncoded == 0)
            return failWith(QStringLiteral("no frame could be decoded"));
        // A null frame flushes the encoder; drainEncoder() then writes its last packets, and the
        // trailer comes last.
        int result = avcodec_send_frame(encoder.get(), nullptr);
        if (result < 0)
            return failWith(QStringLiteral("could not finish the stream"), result);
        if (!drainEncoder())
            return false;
        result = av_write_trailer(output.get());
        if (result < 0)
            return failWith(QStringLiteral("could not finish the movie"), result);
        return true;
    }

    bool drainDecoder()
    {
        for (;;) {
            const int received = avcodec_receive_frame(input.decoder.get(), frame.get());
            // EAGAIN means the decoder needs another packet; EOF comes only after the flush.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return true; // a damaged frame: skip it
            const bool ok = encodeFrame();
            // The frame is unreffed whatever the result, so the next receive gets an empty frame.
            av_frame_unref(frame.get());
            if (!ok)
                return false;
            if (shouldStop())
                return false;
        }
    }

    bool encodeFrame()
    {
        // The scaler is rebuilt whenever the decoded size or pixel format changes mid-stream; the
        // encoder's size stays fixed.
        if (!scaler || scalerWidth != frame->width || scalerHeight != frame->height
            || scalerFormat != frame->format) {
            // Area averaging when shrinking a lot keeps fine detail from aliasing.
            const bool shrinking = encoder->width * 2 <= frame->width || encoder->height * 2 <= frame->height;
            scaler.reset(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), encoder->width,
                                        encoder->height, encoder->pix_fmt, shrinking ? SWS_AREA : SWS_BICUBIC,
                                        nullptr, nullptr, nullptr));
            if (!scaler)
                return failWith(QStringLiteral("unsupported pixel format"));
            scalerWidth = frame->width;
            scalerHeight = frame->height;
            scalerFormat = frame->format;
        }
        // If the encoder still holds a reference to the previous frame's buffer, this gives
        // `converted` fresh data instead of overwriting it.
        int result = av_frame_make_writable(converted.get());
        if (result < 0)
            return failWith(QStringLiteral("out of memory"), result);
        sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, converted->data,
                  converted->linesize);
        int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        // The encoder needs strictly rising timestamps. A missing or repeated pts becomes one past
        // the last: 100, 100, none becomes 100, 101, 102. A missing first pts becomes 0.
        if (pts == AV_NOPTS_VALUE || pts <= lastPts)
            pts = lastPts == AV_NOPTS_VALUE ? 0 : lastPts + 1;
        lastPts = pts;
        converted->pts = pts;
        result = avcodec_send_frame(encoder.get(), converted.get());
        if (result < 0)
            return failWith(QStringLiteral("the encoder refused a frame"), result);
        // The count rises only once the encoder accepts the frame; progress and the zero check in
        // pump() use it.
        ++framesEncoded;
        return drainEncoder();
    }

    bool drainEncoder()
    {
        for (;;) {
            int result = avcodec_receive_packet(encoder.get(), outPacket.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return true;
            if (result < 0)
                return failWith(QStringLiteral("the encoder failed"), result);
            av_packet_rescale_ts(outPacket.get(), encoder->time_base, stream->time_base);
            outPacket->stream_index = stream->index;
            // Writing takes the packet's data and leaves outPacket blank for the next receive.
            result = av_interleaved_write_frame(output.get(), outPacket.get());
            if (result < 0)
                return failWith(QStringLiteral("could not write the movie"), result);
        }
    }

    // These are caller-owned and stay valid only during transcode().
    const QString &source;
    const QString &destination;
    const VideoTranscoder::Settings &settings;
    const std::atomic<bool> &cancelled;
    const std::function<bool(qint64)> &progress;

    VideoInput input;
    FormatOutput output;
    CodecContext encoder;
    // This stream is owned by `output`.
    AVStream *stream = nullptr;
    Frame frame;
    Frame converted;
    Packet inPacket;
    Packet outPacket;
    ScaleContext scaler;
    int scalerWidth = 0;
    int scalerHeight = 0;
    // While `scaler` is null, the first frame builds it whatever these hold.
    int scalerFormat = -1;
    // AV_NOPTS_VALUE marks that no frame has been stamped yet.
    int64_t lastPts = AV_NOPTS_VALUE;
    qint64 framesEncoded = 0;
    bool stopped = false;
    QString error;
};

} // namespace

VideoTranscoder::Result VideoTranscoder::transcode(const QString &sourcePath, const QString &destinationPath,
                                                   const Settings &settings, const std::atomic<bool> &cancelled,
                                                   const std::function<bool(qint64)> &progress)
{
    Export job(sourcePath, destinationPath, settings, cancelled, progress);
    return job.run();
}

} // namespace orvella
