// load() and update() on a document with 16 per-display entries.
// Prints the median and 95th percentile of each over many runs.
#include "config/ConfigStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvella;

namespace {

// Sorts the samples in place and picks each quantile by nearest rank at index q*(n-1), truncated.
// With 2000 runs, p95 is index 1899 (0.95*1999 = 1899.05) and max is index 1999. Nanoseconds are
// divided by 1000, so values print in microseconds.
void report(const char *name, std::vector<qint64> &ns)
{
    std::sort(ns.begin(), ns.end());
    const auto at = [&](double q) { return double(ns[size_t(q * double(ns.size() - 1))]) / 1000.0; };
    std::printf("%-8s runs=%zu median=%.1f us p95=%.1f us max=%.1f us\n", name, ns.size(), at(0.5), at(0.95), at(1.0));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives atoi 0, which the floor raises to 10 runs. With no argument
    // there are 2000 runs.
    const int runs = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    QTemporaryDir dir;
    ConfigStore store(dir.path());
    // Seeds the 16 entries once, so every timed load parses a document of the same size.
    store.update([](PlaylistConfig &c) {
        for (int i = 0; i < 16; ++i) {
            ScreenConfig entry;
            entry.folderPath = QStringLiteral("/home/user/Videos/display-%1").arg(i);
            entry.intervalSeconds = 300;
            entry.lastAdvanced = QDateTime::currentDateTimeUtc();
            c.perScreen.insert(QString::number(3000000000u + unsigned(i)), entry);
        }
    });
    std::printf("document: %lld bytes, 16 per-display entries\n", QFileInfo(store.fileURL()).size());

    std::vector<qint64> loads, updates;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        const PlaylistConfig config = store.load();
        loads.push_back(timer.nsecsElapsed());
        // Exits with code 1 if a load returns other than the 16 seeded entries.
        if (config.perScreen.size() != 16)
            return 1;
    }
    for (int i = 0; i < runs; ++i) {
        timer.start();
        // Each run writes a different currentIndex, so no two successive updates set the same
        // value.
        store.update([i](PlaylistConfig &c) { c.currentIndex = i; });
        updates.push_back(timer.nsecsElapsed());
    }
    report("load()", loads);
    report("update()", updates);
    return 0;
}
