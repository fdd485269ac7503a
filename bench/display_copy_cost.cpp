// One display-size copy of a video, made the way the application makes it
// (the cache's own worker at idle priority, one thread), with its cost.
// bench_playback runs it; it prints key=value lines:
//   copy_cpu_seconds, copy_wall_seconds, copy_path (empty when no copy was made)
// Usage: display_copy_cost VIDEO DATA_FOLDER WIDTHxHEIGHT

#include "platform/Paths.h"
#include "playback/DisplayCopyCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

using namespace orvella;

namespace {

class FolderPaths final : public Paths
{
public:
    explicit FolderPaths(QString folder)
        : folder(std::move(folder))
    {
    }
    QString appDataDir() const override { return folder; }
    QString homeDir() const override { return QDir::homePath(); }

private:
    QString folder;
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QStringList size = arguments.value(3).split(QLatin1Char('x'));
    if (arguments.size() != 4 || size.size() != 2) {
        std::fprintf(stderr, "usage: display_copy_cost VIDEO DATA_FOLDER WIDTHxHEIGHT\n");
        return 2;
    }
    FolderPaths paths(arguments.at(2));
    DisplayCopyCache cache(paths);
    QString copy;
    QObject::connect(&cache, &DisplayCopyCache::copyFinished, &app,
                     [&copy](const QString &, const QString &path) { copy = path; });

    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    cache.fileToPlay(QDir(arguments.at(1)).absolutePath(), QSize(size.at(0).toInt(), size.at(1).toInt()));
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!cache.isBusy())
            loop.quit();
    });
    poll.start(50);
    loop.exec();
    std::printf("copy_cpu_seconds=%.2f\ncopy_wall_seconds=%.2f\ncopy_path=%s\n", cpuSeconds() - cpuBefore,
                double(wall.elapsed()) / 1000.0, copy.toLocal8Bit().constData());
    return copy.isEmpty() ? 1 : 0;
}
