#pragma once

#include "media/FFmpegHandles.h"

#include <chrono>

namespace orvella {

// Stops blocking I/O once a deadline has passed, so no file can hang a caller.
struct IoDeadline
{
    std::chrono::steady_clock::time_point until;
    bool passed() const { return std::chrono::steady_clock::now() > until; }
    static int callback(void *opaque) { return static_cast<IoDeadline *>(opaque)->passed() ? 1 : 0; }
};

// An opened input with its best real video stream (cover pictures do not count)
// and a decoder for it. `error` says why opening failed.
struct VideoInput
{
    FormatInput format;
    CodecContext decoder;
    AVStream *stream = nullptr;
    IoDeadline deadline;
    QString error;
    // Whether open() reads packets (and decodes) to learn what the header
    // leaves out. Without it, a file whose header already describes its video
    // (MP4, QuickTime) opens without decoding anything; others still probe.
    bool probeStreams = true;
    // Decoder threads: one when several decodes run side by side anyway.
    int decoderThreads = 2;

    bool open(const QString &path, std::chrono::seconds limit, bool withDecoder);
    // Clockwise degrees (0, 90, 180, 270) that turn the stored picture upright.
    int rotationDegrees() const;
    // Duration in seconds, when the container or the stream knows it.
    double durationSeconds() const;
};

} // namespace orvella
