// One rotation tick with 16 displays, each its own group on its own folder of
// 500 real files: the steady tick (nothing due), a forced tick (display change,
// everything replayed) and a tick in which every group advances (16 commits).
// Prints the median and 95th percentile of each.
#include "config/ConfigStore.h"
#include "platform/Clock.h"
#include "platform/Displays.h"
#include "rotation/RotationController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvella;

namespace {

// Each display gets its own folder and so forms its own group.
constexpr int displayCount = 16;
constexpr int filesPerFolder = 500;

// The list is filled in main before the controller is built. The first entry serves as the main
// display.
class BenchDisplays final : public Displays
{
public:
    DisplayList list;
    DisplayList displays() const override { return list; }
    std::optional<Display> mainDisplay() const override { return list.first(); }
};

// Time moves only when main advances current, so repeated ticks without that see no time pass.
class BenchClock final : public Clock
{
public:
    QDateTime current = QDateTime::currentDateTimeUtc();
    QDateTime now() const override { return current; }
};

// Counts play calls and always reports success, ignoring the callbacks, so tick timings exclude
// any rendering.
class NullEngine final : public RotationEngine
{
public:
    int plays = 0;
    bool play(const QString &, const QString &, bool, VideoRenderPattern, double) override
    {
        ++plays;
        return true;
    }
    void setOnVideoEnded(std::function<void(const QString &)>) override {}
    void setOnVideoGaveUp(std::function<void(const QString &)>) override {}
    void setOnScreensChanged(std::function<void()>) override {}
};

// Picks quantiles by nearest rank at index q*(n-1), truncated. With 100 runs, p95 is index 94
// (0.95*99 = 94.05). Nanoseconds are divided by 1e6 to print milliseconds.
void report(const char *name, std::vector<qint64> &ns)
{
    std::sort(ns.begin(), ns.end());
    const auto at = [&](double q) { return double(ns[size_t(q * double(ns.size() - 1))]) / 1e6; };
    std::printf("%-16s runs=%zu median=%.2f ms p95=%.2f ms max=%.2f ms\n", name, ns.size(), at(0.5), at(0.95),
                at(1.0));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Runs are at least 5 and default to 100, and each of the three tick kinds gets that many.
    const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 100;
    QTemporaryDir dir;
    ConfigStore store(dir.filePath(QStringLiteral("data")));
    BenchDisplays displays;
    BenchClock clock;
    NullEngine engine;

    // Creates 500 empty files per folder and exits with 1 if any can't be created. Keys run from
    // 3000000000 to 3000000015 and serve as both display id and name, with displays laid side by
    // side 1920 pixels apart. Since lastAdvanced is the clock's current time, no group is due at
    // the start.
    store.update([&](PlaylistConfig &c) {
        for (int d = 0; d < displayCount; ++d) {
            const QString folder = dir.filePath(QStringLiteral("display-%1").arg(d));
            QDir().mkpath(folder);
            for (int f = 0; f < filesPerFolder; ++f) {
                QFile file(QStringLiteral("%1/Clip %2.mp4").arg(folder).arg(f));
                if (!file.open(QIODevice::WriteOnly))
                    std::exit(1);
            }
            const QString key = QString::number(3000000000u + unsigned(d));
            displays.list.append(Display{key, key, QRect(d * 1920, 0, 1920, 1080), QRect(d * 1920, 0, 1920, 1080)});
            ScreenConfig entry;
            entry.folderPath = folder;
            entry.intervalSeconds = 300;
            entry.lastAdvanced = clock.current;
            c.perScreen.insert(key, entry);
        }
    });

    SystemWallpaperSync sync; // poster and lock screen are out of scope here
    RotationController controller(engine, store, displays, clock, sync);
    // The first, untimed tick must play one video per display (16); otherwise the setup counts as
    // failed.
    controller.tick(false);
    if (engine.plays != displayCount)
        return 1;
    std::printf("%d displays, %d groups, %d files per folder\n", displayCount, displayCount, filesPerFolder);

    std::vector<qint64> steady, forced, advancing;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        // The clock is unchanged since lastAdvanced, so the 300 s interval is never reached and no
        // group advances.
        controller.tick(false);
        steady.push_back(timer.nsecsElapsed());
    }
    for (int i = 0; i < runs; ++i) {
        timer.start();
        controller.tick(true);
        forced.push_back(timer.nsecsElapsed());
    }
    for (int i = 0; i < runs; ++i) {
        // Moving 301 s past the 300 s interval makes every group due on each run; the clock moves
        // before the timer starts, so this step isn't timed.
        clock.current = clock.current.addSecs(301);
        timer.start();
        controller.tick(false);
        advancing.push_back(timer.nsecsElapsed());
    }
    report("steady tick", steady);
    report("forced tick", forced);
    report("advancing tick", advancing);
    return 0;
}
