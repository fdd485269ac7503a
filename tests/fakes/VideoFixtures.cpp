#include "fakes/VideoFixtures.h"

#include <QFile>
#include <QProcess>

namespace orvella {

bool VideoFixtures::ffmpeg(const QStringList &arguments, const QString &output)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                                        QStringLiteral("error"), QStringLiteral("-y")}
                                                + arguments + QStringList{output});
    // A generous bound: the machine may be busy, the clips are tiny.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("ffmpeg failed: %s", process.readAllStandardError().constData());
        return false;
    }
    return QFile::exists(output);
}

bool VideoFixtures::testPattern(const QString &output, int width, int height, double seconds, int fps)
{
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
    const int half = width / 2;
    return ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("color=c=%1:size=%2x%3:rate=10:duration=1").arg(left).arg(half).arg(height),
                   QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("color=c=%1:size=%2x%3:rate=10:duration=1").arg(right).arg(half).arg(height),
                   QStringLiteral("-filter_complex"), QStringLiteral("[0:v][1:v]hstack=inputs=2[out]"),
                   QStringLiteral("-map"), QStringLiteral("[out]"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                   QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"),
                   QStringLiteral("yuv420p"), QStringLiteral("-metadata:s:v:0"),
                   QStringLiteral("rotate=%1").arg(degrees)},
                  output);
}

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
