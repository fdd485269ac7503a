// The cost of the system wallpaper sync on a 1080p clip: a full-size frame
// at 1 s, its PNG, a whole poster sync onto the X root window (when a display
// is there), the HEVC export, and memory across many frame reads of good and
// bad files (a leak shows as growth). Clips are made with the ffmpeg tool.
#include "media/HEVCTranscoder.h"
#include "media/VideoFrames.h"
#include "platform/Paths.h"
#include "platform/linux/QtDisplays.h"
#include "platform/linux/RootWindowDesktopPicture.h"
#include "platform/linux/SystemClock.h"
#include "sync/PosterSync.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvella;

namespace {

// Roots app data at home + "/Orvella" under the temporary directory handed in.
class TempPaths final : public Paths
{
public:
    explicit TempPaths(QString home)
        : home(std::move(home))
    {
    }
    QString appDataDir() const override { return home + QStringLiteral("/Orvella"); }
    QString homeDir() const override { return home; }

private:
    QString home;
};

// Encodes a testsrc2 pattern of the given size and length to H.264 with ffmpeg. It blocks up to
// 600000 ms (ten minutes). It returns true only if ffmpeg finished within that time with exit code
// 0, so a missing ffmpeg gives false.
bool makeClip(const QString &path, const QString &size, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc2=size=%1:rate=30:duration=%2").arg(size).arg(seconds), QStringLiteral("-c:v"),
                  QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"),
                  QStringLiteral("yuv420p"), path});
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitCode() == 0;
}

// On Linux, ru_maxrss is the process's peak resident size in kilobytes, so it never falls between
// calls.
long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The second field of statm counts resident pages, and multiplying by 4 converts 4 KiB pages to
// KB. For example, 1500 pages gives 6000 KB. It returns -1 when the file can't be opened or has
// fewer than two fields.
long currentRssKb()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * 4 : -1;
}

// Takes the vector by value, so the caller's samples stay unsorted. It returns the element at
// size/2, which is index 2 of the five samples here.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Without an X display, the offscreen platform lets QGuiApplication start, and the root-window
    // poster step below is skipped.
    const bool withDisplay = qEnvironmentVariableIsSet("DISPLAY");
    if (!withDisplay)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("1080p.mp4"));
    if (!makeClip(clip, QStringLiteral("1920x1080"), 10)) {
        std::printf("could not make the clip\n");
        return 1;
    }

    std::vector<double> frameMs, pngMs;
    // Five rounds; the timer restarts between decode and encode, so each list holds only its own
    // step.
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto image = VideoFrames::frameAt(clip, 1.0);
        frameMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        timer.restart();
        image->save(&buffer, "PNG");
        pngMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("frame at 1 s, 1920x1080 H.264: median %.0f ms\n", median(frameMs));
    std::printf("PNG of that frame: median %.0f ms\n", median(pngMs));
    std::printf("peak RSS after frames: %ld MB\n", peakRssKb() / 1024);

    // Memory across many reads: good clip, truncated clip, text file.
    QFile::copy(clip, dir.filePath(QStringLiteral("cut.mp4")));
    // Cutting the copy to a third of its length leaves a truncated clip that frame reads must
    // handle.
    QFile cut(dir.filePath(QStringLiteral("cut.mp4")));
    cut.open(QIODevice::ReadWrite);
    cut.resize(cut.size() / 3);
    cut.close();
    // 4096 bytes of text under a video extension.
    QFile text(dir.filePath(QStringLiteral("text.mov")));
    text.open(QIODevice::WriteOnly);
    text.write(QByteArray(4096, 'x'));
    text.close();
    // Twenty reads before the first sample, so growth from first use is not counted as growth
    // across rounds.
    for (int i = 0; i < 20; ++i)
        VideoFrames::frameAt(clip, 1.0, 320);
    // Growth that levels off is the allocator; growth that goes on is a leak.
    std::printf("RSS across reads of a good, a truncated and a text file:");
    // Four rounds of 100 iterations with three reads each give a sample every 300 reads. Five
    // samples print: one before the first round and one after each round.
    for (int round = 0; round < 4; ++round) {
        std::printf(" %ld KB", currentRssKb());
        for (int i = 0; i < 100; ++i) {
            VideoFrames::frameAt(clip, 1.0, 320);
            VideoFrames::frameAt(cut.fileName(), 1.0);
            VideoFrames::frameAt(text.fileName(), 1.0);
        }
    }
    std::printf(" %ld KB (every 300 reads)\n", currentRssKb());

    if (withDisplay) {
        QtDisplays displays;
        TempPaths paths(dir.path());
        RootWindowDesktopPicture root(paths);
        SystemClock clock;
        PosterSync sync(displays, root, paths, clock);
        QEventLoop loop;
        QString poster;
        // An empty path means no poster was applied. Quitting on this signal makes the timing
        // cover the whole asynchronous sync.
        QObject::connect(&sync, &PosterSync::syncFinished, &loop, [&](const QString &path) {
            poster = path;
            loop.quit();
        });
        QElapsedTimer timer;
        timer.start();
        sync.sync(clip);
        loop.exec();
        std::printf("whole poster sync onto the X root window (%lld displays): %.0f ms, poster %s\n",
                    qlonglong(displays.displays().size()), double(timer.nsecsElapsed()) / 1e6,
                    poster.isEmpty() ? "none" : "applied");
    }

    const QString shortClip = dir.filePath(QStringLiteral("1080p-2s.mp4"));
    makeClip(shortClip, QStringLiteral("1920x1080"), 2);
    // Never set, so the export runs unless it fails on its own.
    const std::atomic<bool> cancelled{false};
    QElapsedTimer timer;
    timer.start();
    const auto result = HEVCTranscoder::transcode(shortClip, dir.filePath(QStringLiteral("out.mov")), cancelled);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // The frame rate divides 60 frames (2 s at the 30 fps makeClip encodes) by the elapsed time.
    // On failure, the transcoder's error prints instead of "done".
    std::printf("HEVC export of 2 s 1080p30 (60 frames): %s in %.1f s (%.1f frames/s), %lld KB\n",
                result.completed ? "done" : qPrintable(result.error), seconds, 60.0 / seconds,
                qlonglong(QFile(dir.filePath(QStringLiteral("out.mov"))).size() / 1024));
    return 0;
}
