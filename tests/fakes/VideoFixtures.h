#pragma once

#include <QString>
#include <QStringList>

namespace orvella {

// Tiny video clips made at test time with the ffmpeg command-line tool.
class VideoFixtures
{
public:
    // Runs ffmpeg quietly with the arguments and an output path; true on success.
    static bool ffmpeg(const QStringList &arguments, const QString &output);

    // A test pattern clip (H.264 in MP4) of the size, length and rate given.
    static bool testPattern(const QString &output, int width, int height, double seconds, int fps = 10);
    // A clip of solid colours, one after another, each `secondsEach` long.
    static bool colourSequence(const QString &output, const QStringList &colours, double secondsEach,
                               int width = 64, int height = 36);
    // Left half `left`, right half `right`, stored with a rotation of `degrees` clockwise to show.
    static bool rotatedHalves(const QString &output, const QString &left, const QString &right, int degrees,
                              int width = 64, int height = 32);

    // A copy of `input` whose video is marked to be shown turned `degrees` clockwise.
    static bool withRotation(const QString &input, const QString &output, int degrees);

    // What ffprobe says of the first video stream: "codec_name", "codec_tag_string", ...
    static QString probe(const QString &path, const QString &entry);
};

} // namespace orvella
