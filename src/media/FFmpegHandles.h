/*
 * Wraps FFmpeg's C release functions as unique_ptr deleters, so the demuxer, muxer, codec context,
 * frame, packet and scaler handles below each free their object when the owner goes out of scope.
 * ffmpegError turns an FFmpeg error code into readable text for error strings.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QString>

#include <chrono>
#include <memory>

namespace orvella {

// Owners of FFmpeg objects, so that every path out of a function frees them.
struct FormatInputCloser
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct FormatOutputCloser
{
    void operator()(AVFormatContext *context) const
    {
        // The muxer's I/O context is closed only when one was opened and the format writes through
        // it; AVFMT_NOFILE formats manage their own output. avformat_free_context then frees the
        // streams and the context itself.
        if (context && context->pb && !(context->oformat->flags & AVFMT_NOFILE))
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct CodecContextFreer
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameFreer
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFreer
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct ScaleContextFreer
{
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};

using FormatInput = std::unique_ptr<AVFormatContext, FormatInputCloser>;
using FormatOutput = std::unique_ptr<AVFormatContext, FormatOutputCloser>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using ScaleContext = std::unique_ptr<SwsContext, ScaleContextFreer>;

inline QString ffmpegError(int code)
{
    // Zero-filled, so the text stays terminated even if av_strerror writes nothing.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace orvella
