#include "media/VideoInput.h"

#include "media/VideoFrames.h"
#include "platform/Trace.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavutil/display.h>
}

#include <cmath>
#include <mutex>

namespace orvella {

namespace {
// Bad files are reported through our own errors; the library's default log
// would repeat them on stderr. With the trace on it stays, for diagnosis.
void quietLibraryLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (qEnvironmentVariable("ORVELLA_TRACE") != QLatin1String("1"))
            av_log_set_level(AV_LOG_QUIET);
    });
}
// True when the header already names the codec and size of a real video
// stream, which is all that choosing the stream and opening a decoder need.
bool headerDescribesVideo(const AVFormatContext *context)
{
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *candidate = context->streams[i];
        const AVCodecParameters *parameters = candidate->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && !(candidate->disposition & AV_DISPOSITION_ATTACHED_PIC)
            && parameters->codec_id != AV_CODEC_ID_NONE && parameters->width > 0 && parameters->height > 0)
            return true;
    }
    return false;
}
} // namespace

bool VideoInput::open(const QString &path, std::chrono::seconds limit, bool withDecoder)
{
    quietLibraryLog();
    // Reading a FIFO, a device or a socket named like a video would block in
    // open(2) or never end; a look at the entry (which opens nothing) keeps
    // them out before the library touches them.
    const QFileInfo entry(path);
    if (!entry.exists() || !entry.isFile()) {
        error = entry.exists() ? QStringLiteral("not a regular file") : QStringLiteral("no such file");
        trace(QStringLiteral("[VideoInput] not opened: ") + path + QStringLiteral(" (") + error + QLatin1Char(')'));
        return false;
    }
    deadline.until = std::chrono::steady_clock::now() + limit;
    AVFormatContext *context = avformat_alloc_context();
    if (!context) {
        error = QStringLiteral("out of memory");
        return false;
    }
    context->interrupt_callback.callback = &IoDeadline::callback;
    context->interrupt_callback.opaque = &deadline;
    // Only plain files: a path must never reach a network protocol or a playlist.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int result = avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        // avformat_open_input frees the context on failure.
        error = ffmpegError(result);
        return false;
    }
    format.reset(context);
    if (probeStreams || !headerDescribesVideo(context)) {
        result = avformat_find_stream_info(context, nullptr);
        if (result < 0) {
            error = ffmpegError(result);
            return false;
        }
    }
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream *candidate = context->streams[i];
        if (candidate->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        if (candidate->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        if (!stream || (candidate->disposition & AV_DISPOSITION_DEFAULT))
            stream = candidate;
        if (candidate->disposition & AV_DISPOSITION_DEFAULT)
            break;
    }
    if (!stream) {
        error = QStringLiteral("no video stream");
        return false;
    }
    const AVCodecParameters *parameters = stream->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0
        || qint64(parameters->width) * parameters->height > VideoFrames::maxPixels) {
        error = QStringLiteral("unsupported frame size %1x%2").arg(parameters->width).arg(parameters->height);
        return false;
    }
    if (!withDecoder)
        return true;
    const AVCodec *codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        error = QStringLiteral("no decoder for ") + QString::fromUtf8(avcodec_get_name(parameters->codec_id));
        return false;
    }
    decoder.reset(avcodec_alloc_context3(codec));
    if (!decoder) {
        error = QStringLiteral("out of memory");
        return false;
    }
    result = avcodec_parameters_to_context(decoder.get(), parameters);
    if (result < 0) {
        error = ffmpegError(result);
        return false;
    }
    decoder->pkt_timebase = stream->time_base;
    decoder->thread_count = decoderThreads;
    result = avcodec_open2(decoder.get(), codec, nullptr);
    if (result < 0) {
        error = ffmpegError(result);
        return false;
    }
    return true;
}

int VideoInput::rotationDegrees() const
{
    if (!stream)
        return 0;
    const uint8_t *matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
    if (std::isnan(counterClockwise))
        return 0;
    int clockwise = int(std::lround(-counterClockwise)) % 360;
    if (clockwise < 0)
        clockwise += 360;
    // Only quarter turns are meaningful for a picture.
    return ((clockwise + 45) / 90 % 4) * 90;
}

double VideoInput::durationSeconds() const
{
    if (format && format->duration != AV_NOPTS_VALUE && format->duration > 0)
        return double(format->duration) / AV_TIME_BASE;
    if (stream && stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return double(stream->duration) * av_q2d(stream->time_base);
    return -1.0;
}

} // namespace orvella
