// Thumbnails for the video library.
//
// Cold: 50 generated 1080p clips of 10 s, each asked for at once through the
// application state as the library's grid does, with an empty cache; against
// `ffmpegthumbnailer -s 320` run on the same clips one after another. Wall
// time, CPU time per thumbnail, the longest wait of the main thread's event
// loop (a 5 ms timer's lateness) and the peak memory of the process that
// made them. The two runs alternate, several rounds; medians and spread.
//
// Warm: a second launch over a folder of 500 videos whose stills are all in
// the cache: the time from building the state until every library item has
// its still, and until every item also has its running time.
//
// Each measured run is a child process of its own (this program with
// --cold or --warm), so that its peak memory is its own.
#include "config/AppState.h"
#include "config/ConfigStore.h"
#include "platform/Clock.h"
#include "platform/Displays.h"
#include "platform/FileDialogs.h"
#include "platform/LockScreenSystem.h"
#include "platform/Paths.h"
#include "platform/ProcessRunner.h"
#include "platform/Workspace.h"
#include "playback/ThumbnailCache.h"
#include "playback/WallpaperAppearanceTrigger.h"
#include "rotation/RotationTrigger.h"
#include "sync/LockScreenSync.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace orvella;

namespace {

constexpr int distinctClips = 10;
constexpr int copiesEach = 5;   // 50 clips
constexpr int warmItems = 500;
constexpr int rounds = 5;
constexpr int latencyTickMs = 5;

// Every path these give is built from the home passed in, so a fresh temporary home per run starts
// the application with no saved files and no cached stills from earlier runs.
class BenchPaths final : public Paths
{
public:
    explicit BenchPaths(QString home) : home(std::move(home)) {}
    QString appDataDir() const override { return home + QStringLiteral("/Orvella"); }
    QString homeDir() const override { return home; }

private:
    QString home;
};

class BenchDisplays final : public Displays
{
public:
    DisplayList displays() const override { return {}; }
    std::optional<Display> mainDisplay() const override { return std::nullopt; }
};

class BenchClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

class NoDialogs final : public FileDialogs
{
public:
    std::optional<QString> chooseFolder(const QString &) override { return std::nullopt; }
    QStringList chooseFiles(const QStringList &) override { return {}; }
};

class NoWorkspace final : public Workspace
{
public:
    bool moveToTrash(const QString &) override { return false; }
    void revealInFileManager(const QString &) override {}
};

class NoLockScreen final : public LockScreenSystem
{
public:
    LockScreenLocations locations() const override { return {}; }
    LockScreenPicture picture() const override { return LockScreenPicture::none; }
    std::optional<QString> currentStillPicture() override { return std::nullopt; }
    bool setStillPicture(const QString &, QString &) override { return false; }
};

class NoProcesses final : public ProcessRunner
{
public:
    ProcessResult run(const QString &, const QStringList &) override { return {}; }
};

// Sums user and system time in milliseconds; for example 1 s and 250000 µs give 1250 ms.
// RUSAGE_SELF covers every thread of this process, while RUSAGE_CHILDREN covers only children that
// have ended and been reaped, which is why the ffmpegthumbnailer run takes a difference around its
// own loop.
double cpuMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Counts only the calling thread, so runWarm sees the main thread's own CPU time and not the work
// of any other thread.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The machine's one-minute load average: the figures mean little when it is far above 2.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The first space-separated field of /proc/loadavg; -1 when the file cannot be opened, and
    // that -1 then goes into the spread as it is.
    return file.readAll().split(' ').value(0).toDouble();
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, which is why the parent divides it by 1024 to report MB.
    return usage.ru_maxrss;
}

// The state over `folder` with the application's own files under `home`.
struct Application
{
    // Members are built in declaration order, and lockScreen's initializer uses lockScreenSystem,
    // processes, config, paths and clock, so all of them must stay declared above it.
    BenchPaths paths;
    BenchDisplays displays;
    BenchClock clock;
    NoDialogs dialogs;
    NoWorkspace workspace;
    NoLockScreen lockScreenSystem;
    NoProcesses processes;
    ConfigStore config;
    ThumbnailCache thumbnails;
    LockScreenSync lockScreen;
    RotationTrigger rotation;
    WallpaperAppearanceTrigger appearance;

    Application(const QString &home, const QString &folder)
        : paths(home)
        , config(paths.appDataDir())
        , thumbnails(paths)
        , lockScreen(lockScreenSystem, processes, config, paths, clock)
    {
        // The folder is written before any AppState exists, so the state built from services()
        // lists that folder from the start.
        config.update([&](PlaylistConfig &c) { c.folderPath = folder; });
    }
    AppState::Services services()
    {
        return {config, displays, dialogs, workspace, thumbnails, lockScreen, rotation, appearance, clock};
    }
};

// The lateness of a timer that should fire every few milliseconds: how long
// the main thread could not answer.
class LatencyProbe
{
public:
    // Each tick measures the time since the previous tick and keeps the worst excess over the
    // interval: a tick 23 ms after the last one records 18 ms. Ticks arrive only while an event
    // loop runs, so this measures how long that loop could not answer.
    LatencyProbe()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(latencyTickMs);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const double gap = double(clock.nsecsElapsed()) / 1e6;
            clock.restart();
            worst = std::max(worst, gap - latencyTickMs);
        });
        // The clock starts before the timer, so the first gap is measured from construction.
        clock.start();
        timer.start();
    }
    // Public so runCold can read it after the idle phase and reset it to 0 before the real work.
    double worst = 0;

private:
    QTimer timer;
    QElapsedTimer clock;
};

int runCold(const QString &home, const QString &folder)
{
    // Taken before the state is built, so the whole-process figure also includes listing the
    // library and starting the state.
    const double processCpuBefore = cpuMs(RUSAGE_SELF);
    Application application(home, folder);
    AppState state(application.services());
    // A snapshot of the items; its size is the target count, and each request below is made with
    // these values.
    const QList<LibraryVideoItem> items = state.libraryItems();

    QEventLoop loop;
    int made = 0;
    // On every change all items are counted again, and the loop quits once each item has a
    // thumbnail.
    QObject::connect(&state, &AppState::libraryItemChanged, &loop, [&] {
        made = 0;
        for (const LibraryVideoItem &item : state.libraryItems())
            made += item.thumbnail ? 1 : 0;
        if (made == items.size())
            loop.quit();
    });
    LatencyProbe probe;
    // The same lateness with nothing to do: what the machine alone causes.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    // A 2 s wait with nothing requested; the probe's worst lateness here is the baseline the
    // machine causes alone.
    loop.exec();
    const double idleWorst = probe.worst;
    probe.worst = 0;

    // Taken after the idle wait, so the generation CPU leaves out building the state and the idle
    // phase.
    const double cpuBefore = cpuMs(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    for (const LibraryVideoItem &item : items)
        state.loadItemDetails(item);
    // A cap of 300 s; if it fires first, made stays below the item count and the run exits with 1.
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    loop.exec();
    const double wallMs = double(wall.nsecsElapsed()) / 1e6;
    const double cpu = cpuMs(RUSAGE_SELF) - cpuBefore;
    // Waits for the cache's remaining work before the process ends, so peak memory is read after
    // everything has been done.
    application.thumbnails.waitForWork();
    // Seven fields in a fixed order: made, wall ms, generation CPU ms, worst lateness, peak kB,
    // whole-process CPU ms, idle lateness. main reads them by index and rejects any other count.
    std::printf("%d %.1f %.1f %.2f %ld %.1f %.2f\n", made, wallMs, cpu, probe.worst, peakRssKb(),
                cpuMs(RUSAGE_SELF) - processCpuBefore, idleWorst);
    return made == items.size() ? 0 : 1;
}

int runWarm(const QString &home, const QString &folder)
{
    // Built before the clock starts, so writing the config is not part of the timed launch.
    Application application(home, folder);
    const double mainCpuBefore = threadCpuMs();
    QElapsedTimer wall;
    wall.start();
    AppState state(application.services());
    const double builtMs = double(wall.nsecsElapsed()) / 1e6;
    const QList<LibraryVideoItem> items = state.libraryItems();
    // What the grid does as its cells appear.
    for (const LibraryVideoItem &item : items)
        state.loadItemDetails(item);
    // Stills are counted right after the requests, before any event loop runs, so only stills
    // delivered during loadItemDetails itself count; any still that needed the loop leaves stills
    // short and makes the run exit with 1.
    const double stillsMs = double(wall.nsecsElapsed()) / 1e6;
    const double stillsCpuMs = threadCpuMs() - mainCpuBefore;
    int stills = 0;
    for (const LibraryVideoItem &item : state.libraryItems())
        stills += item.thumbnail ? 1 : 0;

    QEventLoop loop;
    // Counts the items that already have a running time.
    const auto timed = [&] {
        int count = 0;
        for (const LibraryVideoItem &item : state.libraryItems())
            count += item.duration ? 1 : 0;
        return count;
    };
    QObject::connect(&state, &AppState::libraryItemChanged, &loop, [&] {
        if (timed() == items.size())
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // The loop is entered only when durations are still missing; since quit happens only on a
    // change, entering with all present would wait the full 60 s.
    if (timed() < items.size())
        loop.exec();
    const double allMs = double(wall.nsecsElapsed()) / 1e6;
    // Fields: item count, stills, timed, built ms, stills ms, all ms, stills CPU ms; the parent
    // reads indices 3 to 6.
    std::printf("%lld %d %d %.1f %.1f %.1f %.1f\n", qlonglong(items.size()), stills, timed(), builtMs, stillsMs, allMs,
                stillsCpuMs);
    // The exit code depends only on the stills; missing running times just show as a lower count
    // and a longer wait.
    return stills == items.size() ? 0 : 1;
}

bool makeClip(const QString &path, int variant)
{
    // Ten kinds of picture, so that the clips are not all alike.
    static const char *const sources[] = {
        "testsrc2=size=1920x1080:rate=30:duration=10",
        "yuvtestsrc=size=1920x1080:rate=30:duration=10,noise=alls=6:allf=t",
        "life=size=1920x1080:rate=30:mold=10:ratio=0.3:death_color=#302010:life_color=#e0c060,trim=duration=10",
        "smptehdbars=size=1920x1080:rate=30:duration=10,noise=alls=6:allf=t",
        "cellauto=size=1920x1080:rate=30:rule=110,trim=duration=10",
        "testsrc=size=1920x1080:rate=30:duration=10,hue=h=90",
        "gradients=size=1920x1080:rate=30:duration=10:speed=0.05",
        "rgbtestsrc=size=1920x1080:rate=30:duration=10,noise=alls=6:allf=t",
        "testsrc2=size=1920x1080:rate=30:duration=10,negate,boxblur=4",
        "pal100bars=size=1920x1080:rate=30:duration=10,noise=alls=6:allf=t+u",
    };
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QString::fromLatin1(sources[variant % distinctClips]), QStringLiteral("-c:v"),
                  QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
    // False when ffmpeg fails to start, runs past 600 s or exits nonzero; -y lets it overwrite a
    // leftover file.
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitCode() == 0;
}

struct Spread
{
    double median = 0, low = 0, high = 0;
};

// Takes the vector by value so the caller's order is untouched; the median is element size/2,
// index 2 for 5 rounds.
Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

void line(const char *what, const Spread &s, const char *unit)
{
    std::printf("  %-44s median %8.1f %s  (min %.1f, max %.1f)\n", what, s.median, unit, s.low, s.high);
}

QStringList childRun(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs this same executable in a child mode; stderr goes straight to ours, stdout is captured
    // for the fields.
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // A timeout or nonzero exit gives an empty list, which callers see as the wrong field count.
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return {};
    return QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
}

} // namespace

int main(int argc, char **argv)
{
    // Line buffering makes each report line appear as soon as it is printed, even when the output
    // is piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Exactly three arguments after the program name select a child mode; anything else runs the
    // whole comparison.
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--cold"))
        return runCold(arguments.at(2), arguments.at(3));
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--warm"))
        return runWarm(arguments.at(2), arguments.at(3));

    const QString thumbnailer = QStandardPaths::findExecutable(QStringLiteral("ffmpegthumbnailer"));
    if (thumbnailer.isEmpty()) {
        std::printf("ffmpegthumbnailer is not installed\n");
        return 1;
    }
    QTemporaryDir dir;
    // ORVELLA_BENCH_CLIPS: a folder where the clips are kept between runs.
    const QString kept = qEnvironmentVariable("ORVELLA_BENCH_CLIPS");
    // When the variable is empty the clips go under the temporary directory and are deleted when
    // it is.
    const QString clips = kept.isEmpty() ? dir.filePath(QStringLiteral("clips")) : kept;
    QDir().mkpath(clips);
    QElapsedTimer making;
    making.start();
    for (int i = 0; i < distinctClips; ++i) {
        const QString first = clips + QStringLiteral("/clip-%1-0.mp4").arg(i);
        // A kind is taken as done only when its last copy exists: for i = 3 that is clip-3-4.mp4.
        // Copies are written after encoding, so an interrupted kind is made again.
        if (QFile::exists(clips + QStringLiteral("/clip-%1-%2.mp4").arg(i).arg(copiesEach - 1)))
            continue;
        if (!makeClip(first, i)) {
            std::printf("could not make clip %d\n", i);
            return 1;
        }
        // The copies are byte for byte the same as the encoded clip, so only one clip per kind
        // costs an encode.
        for (int copy = 1; copy < copiesEach; ++copy)
            QFile::copy(first, clips + QStringLiteral("/clip-%1-%2.mp4").arg(i).arg(copy));
    }
    const QStringList clipPaths = ConfigStore::listVideos(clips);
    std::printf("%lld clips of 1920x1080, 10 s, 30 frames/s (H.264, x264 veryfast; %d kinds) made in %.0f s\n",
                qlonglong(clipPaths.size()), distinctClips, double(making.elapsed()) / 1000.0);

    std::vector<double> ourWall, ourCpu, ourProcessCpu, ourLatency, ourIdleLatency, ourPeak, theirWall, theirCpu, loads;
    for (int round = 0; round < rounds; ++round) {
        const auto ours = [&] {
            QTemporaryDir home;
            // Each cold round gets a new home, so its thumbnail cache starts empty.
            const QStringList fields = childRun({QStringLiteral("--cold"), home.path(), clips});
            if (fields.size() != 7)
                return false;
            ourIdleLatency.push_back(fields[6].toDouble());
            ourWall.push_back(fields[1].toDouble());
            // Per-thumbnail CPU is the run's total divided by the clip count, e.g. 5000 ms over 50
            // clips gives 100 ms.
            ourCpu.push_back(fields[2].toDouble() / double(clipPaths.size()));
            ourLatency.push_back(fields[3].toDouble());
            ourPeak.push_back(fields[4].toDouble() / 1024.0);
            ourProcessCpu.push_back(fields[5].toDouble() / double(clipPaths.size()));
            return true;
        };
        const auto theirs = [&] {
            QTemporaryDir out;
            // The difference around this loop counts only the thumbnailer processes started here,
            // because any child reaped earlier is already in cpuBefore.
            const double cpuBefore = cpuMs(RUSAGE_CHILDREN);
            QElapsedTimer wall;
            wall.start();
            for (qsizetype i = 0; i < clipPaths.size(); ++i) {
                QProcess process;
                // Their thumbnails go to a temporary folder that is discarded; only time and CPU
                // are kept.
                process.start(thumbnailer, {QStringLiteral("-i"), clipPaths.at(i), QStringLiteral("-o"),
                                            out.filePath(QStringLiteral("%1.jpg").arg(i)), QStringLiteral("-s"),
                                            QStringLiteral("320")});
                if (!process.waitForFinished(60000) || process.exitCode() != 0)
                    return false;
            }
            theirWall.push_back(double(wall.nsecsElapsed()) / 1e6);
            theirCpu.push_back((cpuMs(RUSAGE_CHILDREN) - cpuBefore) / double(clipPaths.size()));
            return true;
        };
        loads.push_back(loadAverage());
        // Alternate who goes first, so that neither always meets a warmer machine.
        const bool ok = round % 2 == 0 ? (ours() && theirs()) : (theirs() && ours());
        if (!ok) {
            std::printf("round %d failed\n", round + 1);
            return 1;
        }
    }
    std::printf("cold cache, %lld thumbnails at 320 px, %d rounds:\n", qlonglong(clipPaths.size()), rounds);
    line("Orvella wall time", spread(ourWall), "ms");
    line("ffmpegthumbnailer -s 320, one after another", spread(theirWall), "ms");
    line("Orvella CPU per thumbnail (generation)", spread(ourCpu), "ms");
    line("Orvella CPU per thumbnail (whole process)", spread(ourProcessCpu), "ms");
    line("ffmpegthumbnailer CPU per thumbnail", spread(theirCpu), "ms");
    line("Orvella longest main-thread stall", spread(ourLatency), "ms");
    line("  the same with nothing to do (the machine)", spread(ourIdleLatency), "ms");
    line("Orvella peak memory", spread(ourPeak), "MB");
    line("machine load average (1 min) at each round", spread(loads), "");

    // A second launch over 500 videos whose stills are cached.
    const QString library = dir.filePath(QStringLiteral("library"));
    QDir().mkpath(library);
    for (int i = 0; i < warmItems; ++i)
        QFile::link(clipPaths.at(i % clipPaths.size()), library + QStringLiteral("/video %1.mp4").arg(i, 3, 10, QLatin1Char('0')));
    // One home shared by every warm round, so each round finds the stills stored below.
    QTemporaryDir home;
    {
        // One real still, stored under every video's key.
        BenchPaths paths(home.path());
        // Kept in its own block so this cache object is gone before any child process starts.
        ThumbnailCache cache(paths);
        const QString still = cache.cacheFilePath(clipPaths.first());
        QEventLoop loop;
        cache.enqueue([&] {
            cache.generateThumbnail(clipPaths.first(), still, ThumbnailCache::libraryWidth,
                                    [&](std::optional<QImage>) { loop.quit(); });
        });
        // Runs until the callback quits the loop, whether or not an image came back.
        loop.exec();
        for (const QString &video : ConfigStore::listVideos(library))
            QFile::copy(still, cache.cacheFilePath(video));
    }
    std::vector<double> built, stills, all, stillsCpu, warmLoads;
    for (int round = 0; round < rounds; ++round) {
        const QStringList fields = childRun({QStringLiteral("--warm"), home.path(), library});
        // Read after each warm child has finished, whereas the cold rounds read it before they
        // start.
        warmLoads.push_back(loadAverage());
        if (fields.size() != 7) {
            std::printf("warm round %d failed\n", round + 1);
            return 1;
        }
        // Indices 3 to 6 are built, stills, all and stills CPU in runWarm's output order.
        built.push_back(fields[3].toDouble());
        stills.push_back(fields[4].toDouble());
        all.push_back(fields[5].toDouble());
        stillsCpu.push_back(fields[6].toDouble());
    }
    std::printf("warm cache, second launch over %d videos, %d rounds (from building the state):\n", warmItems, rounds);
    line("state built (library listed)", spread(built), "ms");
    line("every item has its still", spread(stills), "ms");
    line("  main thread's CPU time for that", spread(stillsCpu), "ms");
    line("every item has its still and running time", spread(all), "ms");
    line("machine load average (1 min) at each round", spread(warmLoads), "");
    return 0;
}
