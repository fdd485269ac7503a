/*
 * Builds small clips for tests by running the ffmpeg tool as a child process, plus a libavformat
 * remux that marks rotation. testPattern, colourSequence and rotatedHalves each assemble lavfi
 * source arguments and pass them to ffmpeg, which adds quiet, overwrite flags and puts the output
 * path last. rotatedHalves then runs its intermediate clip through withRotation, which copies
 * every packet into a QuickTime container whose streams carry a display matrix. probe asks ffprobe
 * for one field of the first video stream.
 */
#include "fakes/VideoFixtures.h"

#include <QFile>
#include <QProcess>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cstring>

namespace orvella {

bool VideoFixtures::ffmpeg(const QStringList &arguments, const QString &output)
{
    QProcess process;
    // -y makes ffmpeg overwrite an existing output instead of stopping at its prompt, and the
    // output path goes last because ffmpeg treats the final argument as the output file.
    process.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                                        QStringLiteral("error"), QStringLiteral("-y")}
                                                + arguments + QStringList{output});
    // A generous bound: the machine may be busy, the clips are tiny.
    if (!process.waitForFinished(120000)) {
        // The child is killed and reaped before returning, so the QProcess does not go out of
        // scope with the tool still running.
        process.kill();
        process.waitForFinished();
        return false;
    }
    // A crash or a nonzero exit code is a failure, and the error output, kept short by -loglevel
    // error, is logged.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("ffmpeg failed: %s", process.readAllStandardError().constData());
        return false;
    }
    // Success also needs the output file to exist.
    return QFile::exists(output);
}

bool VideoFixtures::testPattern(const QString &output, int width, int height, double seconds, int fps)
{
    // With 64, 36, 1.0 and the default rate the source becomes
    // testsrc=size=64x36:rate=10:duration=1, since QString::arg prints 1.0 as 1.
    return ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("testsrc=size=%1x%2:rate=%3:duration=%4").arg(width).arg(height).arg(fps).arg(seconds),
                   QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                   QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")},
                  output);
}

bool VideoFixtures::colourSequence(const QString &output, const QStringList &colours, double secondsEach, int width,
                                   int height)
{
    QStringList arguments;
    QString graph;
    // Each colour becomes its own lavfi input at 10 frames per second, and the graph names each
    // input's video in order; for red and blue it reads [0:v][1:v]concat=n=2:v=1:a=0[out], playing
    // them one after another.
    for (int i = 0; i < colours.size(); ++i) {
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("color=c=%1:size=%2x%3:rate=10:duration=%4")
                         .arg(colours.at(i))
                         .arg(width)
                         .arg(height)
                         .arg(secondsEach);
        graph += QStringLiteral("[%1:v]").arg(i);
    }
    graph += QStringLiteral("concat=n=%1:v=1:a=0[out]").arg(colours.size());
    arguments << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map") << QStringLiteral("[out]")
              << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
              << QStringLiteral("ultrafast") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    return ffmpeg(arguments, output);
}

bool VideoFixtures::rotatedHalves(const QString &output, const QString &left, const QString &right, int degrees,
                                  int width, int height)
{
    // Integer division drops an odd column: a width of 65 gives two 32-pixel halves that hstack
    // joins into 64.
    const int half = width / 2;
    // The unrotated clip is a sibling of the output and is removed afterwards whether or not the
    // rotation worked.
    const QString plain = output + QStringLiteral(".plain.mp4");
    const bool made = ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("color=c=%1:size=%2x%3:rate=10:duration=1").arg(left).arg(half).arg(height),
                              QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("color=c=%1:size=%2x%3:rate=10:duration=1").arg(right).arg(half).arg(height),
                              QStringLiteral("-filter_complex"), QStringLiteral("[0:v][1:v]hstack=inputs=2[out]"),
                              QStringLiteral("-map"), QStringLiteral("[out]"), QStringLiteral("-c:v"),
                              QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                              QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")},
                             plain);
    // withRotation is skipped when the first step failed.
    const bool rotated = made && withRotation(plain, output, degrees);
    QFile::remove(plain);
    return rotated;
}

bool VideoFixtures::withRotation(const QString &input, const QString &output, int degrees)
{
    // This ffmpeg tool cannot write a display matrix itself, so remux with one.
    AVFormatContext *in = nullptr;
    // Nothing needs freeing yet when the open fails, so it returns at once.
    if (avformat_open_input(&in, QFile::encodeName(input).constData(), nullptr, nullptr) < 0)
        return false;
    // Each later step runs only while ok holds, and the cleanup at the end runs in every case.
    bool ok = avformat_find_stream_info(in, nullptr) >= 0;
    AVFormatContext *out = nullptr;
    ok = ok && avformat_alloc_output_context2(&out, nullptr, "mov", QFile::encodeName(output).constData()) >= 0;
    // Output streams are made in input order, so an input stream index also names the matching
    // output stream in the packet loop.
    for (unsigned i = 0; ok && i < in->nb_streams; ++i) {
        AVStream *stream = avformat_new_stream(out, nullptr);
        ok = stream && avcodec_parameters_copy(stream->codecpar, in->streams[i]->codecpar) >= 0;
        if (!ok)
            break;
        // Clearing the tag lets the mov muxer choose its own tag for the codec instead of carrying
        // the input's.
        stream->codecpar->codec_tag = 0;
        // The muxer may change this time base when the header is written, which is why each packet
        // is rescaled below.
        stream->time_base = in->streams[i]->time_base;
        // A display matrix is nine 32-bit values, and every input stream, not just video, gets
        // one.
        auto *matrix = reinterpret_cast<int32_t *>(
            av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, sizeof(int32_t) * 9));
        ok = matrix != nullptr;
        // degrees counts clockwise, so it is negated: 90 becomes a counter-clockwise angle of -90.
        if (ok)
            av_display_rotation_set(matrix, -double(degrees)); // counter-clockwise angle
    }
    // The file is opened and the header written only after all streams and their side data exist.
    ok = ok && avio_open(&out->pb, QFile::encodeName(output).constData(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(out, nullptr) >= 0;
    AVPacket *packet = av_packet_alloc();
    // The loop ends on any negative result from av_read_frame, end of file or read error alike;
    // only a failed write clears ok.
    while (ok && av_read_frame(in, packet) >= 0) {
        av_packet_rescale_ts(packet, in->streams[packet->stream_index]->time_base,
                             out->streams[packet->stream_index]->time_base);
        ok = av_interleaved_write_frame(out, packet) >= 0;
        // Unreffing after each write lets the single packet be reused for the next read.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // The trailer is written only if every earlier step succeeded; the mov muxer finishes the file
    // there.
    ok = ok && av_write_trailer(out) >= 0;
    // out is null when allocation failed and pb is null when the file was never opened, so both
    // are checked first.
    if (out && out->pb)
        avio_closep(&out->pb);
    avformat_free_context(out);
    avformat_close_input(&in);
    return ok;
}

// Prints only the requested field's value for the first video stream, with no key or wrapper;
// codec_name on an HEVC file gives hevc. The trimmed standard output is returned, and a timeout
// after 60 seconds gives an empty string.
QString VideoFixtures::probe(const QString &path, const QString &entry)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                   QStringLiteral("-show_entries"), QStringLiteral("stream=") + entry, QStringLiteral("-of"),
                   QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace orvella
