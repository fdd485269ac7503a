// What one step of a settings slider costs while it is dragged: every step is
// written at once. The Playlist pane's step is AppState::save() (one store
// update, then the video list, the display rows and the library refreshed);
// the Displays pane's step is one store update of the display's entry and
// the display rows refreshed. A drag delivers at most about 60 steps a
// second, so a step well under 16 ms does not stutter.
//
// Setting: a folder of 60 videos, two displays each with its own folder of
// 60 videos, 16 per-display entries in the document.
#include "config/AppState.h"
#include "config/ConfigStore.h"
#include "config/DisplayOverrides.h"
#include "platform/FileDialogs.h"
#include "platform/linux/LinuxLockScreen.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/QtDisplays.h"
#include "platform/linux/QtProcessRunner.h"
#include "platform/linux/StandardPaths.h"
#include "platform/linux/SystemClock.h"
#include "playback/ThumbnailCache.h"
#include "playback/WallpaperAppearanceTrigger.h"
#include "rotation/RotationTrigger.h"
#include "sync/LockScreenSync.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvella;

namespace {

// Never opened here.
class NoDialogs final : public FileDialogs
{
public:
    std::optional<QString> chooseFolder(const QString &) override { return std::nullopt; }
    QStringList chooseFiles(const QStringList &) override { return {}; }
};

void report(const char *name, std::vector<qint64> &ns)
{
    std::sort(ns.begin(), ns.end());
    const auto at = [&](double q) { return double(ns[size_t(q * double(ns.size() - 1))]) / 1e6; };
    std::printf("%-26s steps=%zu median=%.2f ms p95=%.2f ms max=%.2f ms\n", name, ns.size(), at(0.5), at(0.95),
                at(1.0));
}

void fill(const QString &folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile file(folder + QStringLiteral("/clip %1.mp4").arg(i, 3, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int steps = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;

    StandardPaths paths;
    SystemClock clock;
    QtDisplays displays;
    NoDialogs dialogs;
    LinuxWorkspace workspace;
    QtProcessRunner runner;
    LinuxLockScreen lockScreenSystem(runner, DesktopFamily::other);
    ConfigStore store(paths.appDataDir());
    ThumbnailCache thumbnails(paths);
    LockScreenSync lockScreen(lockScreenSystem, runner, store, paths, clock);
    RotationTrigger rotationTrigger;
    WallpaperAppearanceTrigger appearanceTrigger;

    const QString folder = home.path() + QStringLiteral("/LiveWallpapers");
    fill(folder, 60);
    const DisplayList connected = displays.displays();
    store.update([&](PlaylistConfig &c) {
        c.folderPath = folder;
        for (int i = 0; i < 16; ++i) {
            ScreenConfig entry = c.effectiveScreenConfig(QString::number(4000000000u + unsigned(i)));
            entry.customizesFolder = true;
            c.perScreen.insert(QString::number(4000000000u + unsigned(i)), entry);
        }
        for (const orvella::Display &display : connected) {
            const QString own = home.path() + QStringLiteral("/Display ") + display.key;
            fill(own, 60);
            DisplayOverrides::setFolderPath(c, display.key, own);
        }
    });
    AppState state({store, displays, dialogs, workspace, thumbnails, lockScreen, rotationTrigger, appearanceTrigger,
                    clock});
    std::printf("document: %lld bytes; %d videos in the default folder; %lld display(s), each with its own folder\n",
                QFileInfo(store.fileURL()).size(), state.videoCount(), qsizetype(connected.size()));

    std::vector<qint64> playlistSteps, displaySteps, bareUpdates;
    QElapsedTimer timer;
    for (int i = 0; i < steps; ++i) {
        timer.start();
        state.setIntervalMinutes(1 + i % 180);
        state.save();
        playlistSteps.push_back(timer.nsecsElapsed());
    }
    const QString key = connected.isEmpty() ? QStringLiteral("0") : connected.first().key;
    for (int i = 0; i < steps; ++i) {
        timer.start();
        store.update([&](PlaylistConfig &c) { DisplayOverrides::setIntervalMinutes(c, key, 1 + i % 180); });
        state.refreshDisplayRows();
        displaySteps.push_back(timer.nsecsElapsed());
    }
    for (int i = 0; i < steps; ++i) {
        timer.start();
        store.update([&](PlaylistConfig &c) { c.startOffsetPercent = (i % 19) * 5; });
        bareUpdates.push_back(timer.nsecsElapsed());
    }
    report("playlist slider step", playlistSteps);
    report("displays slider step", displaySteps);
    report("store update() alone", bareUpdates);
    thumbnails.waitForWork();
    return 0;
}
