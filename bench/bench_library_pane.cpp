// The Library pane over a folder of 500 videos.
//
// Open, warm: a later launch (a fresh application state) whose stills are
// all in the thumbnail cache opens the pane: the time from building the
// pane until it is painted with a still in every cell on screen. Target:
// under 300 ms.
//
// While stills arrive, the main thread must never be blocked for more than
// 50 ms. Measured as the lateness of a 5 ms timer (how long the event loop
// could not answer) in three settings:
//   - warm scroll: the grid scrolled from top to bottom at a quick pace,
//     each step reading the stills that come into view from the cache;
//   - cold open: an empty cache, the pane opened and left until every cell
//     on screen has its still (made in the background, delivered to the
//     main thread);
//   - cold scroll: then scrolled on through the first rows at a reading pace
//     while stills keep being made.
// The same lateness with nothing to do shows what the machine itself adds.
// On a busy machine the lateness also holds the time the main thread waited
// for a core, so each setting also reports the longest single event the main
// thread handled, in wall time and in the thread's own CPU time: the CPU time
// is what Orvella's code held the thread for, whatever the machine's load.
//
// Clips: ten distinct 1280x720 H.264 clips of 4 s, each linked 50 times.
// Runs on the offscreen platform, in its own temporary home.
#include "account/APIClient.h"
#include "account/AuthManager.h"
#include "account/DeviceIdentity.h"
#include "account/KeychainStore.h"
#include "account/TelemetryReporter.h"
#include "account/TokenRefresher.h"
#include "config/AppState.h"
#include "config/ConfigStore.h"
#include "platform/Clock.h"
#include "platform/CredentialStore.h"
#include "platform/DesktopPicture.h"
#include "platform/DeviceInfo.h"
#include "platform/Displays.h"
#include "platform/FileDialogs.h"
#include "platform/LockScreenSystem.h"
#include "platform/LoginItemService.h"
#include "platform/PackageInstaller.h"
#include "platform/Paths.h"
#include "platform/ProcessRunner.h"
#include "platform/SignatureVerifier.h"
#include "platform/UserDefaults.h"
#include "platform/WebBrowser.h"
#include "platform/Workspace.h"
#include "playback/ThumbnailCache.h"
#include "playback/WallpaperAppearanceTrigger.h"
#include "rotation/RotationTrigger.h"
#include "settings/LibraryGridModel.h"
#include "settings/LibraryGridView.h"
#include "settings/LibrarySettingsView.h"
#include "settings/SettingsContext.h"
#include "shell/LaunchAtLogin.h"
#include "shell/UpdaterController.h"
#include "shell/UpdaterUserDriver.h"
#include "sync/LockScreenSync.h"
#include "sync/PosterSync.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace orvella;

namespace {

constexpr int distinctClips = 10;
constexpr int videos = 500;
constexpr int openRounds = 10;
constexpr int latencyTickMs = 5;
constexpr QSize paneSize(580, 640); // the detail column of a settings window at its ideal size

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
    std::optional<orvella::Display> mainDisplay() const override { return std::nullopt; }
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

class NoPictures final : public DesktopPicture
{
public:
    std::optional<QString> currentPicture(const orvella::Display &) override { return std::nullopt; }
    bool setPicture(const orvella::Display &, const QString &, QString &) override { return false; }
};

class MemoryDefaults final : public UserDefaults
{
public:
    QVariant value(const QString &key) const override { return values.value(key); }
    void setValue(const QString &key, const QVariant &value) override { values.insert(key, value); }
    void remove(const QString &key) override { values.remove(key); }
    void registerDefaults(const QVariantMap &) override {}

private:
    QVariantMap values;
};

class NoCredentials final : public CredentialStore
{
public:
    QCoro::Task<std::optional<QByteArray>> read(QString, QString) override { co_return std::nullopt; }
    QCoro::Task<bool> write(QString, QString, QByteArray) override { co_return false; }
    QCoro::Task<> remove(QString, QString) override { co_return; }
};

class BenchDevice final : public DeviceInfo
{
public:
    QString hardwareIdentity() const override { return QStringLiteral("bench"); }
    QString localizedHostName() const override { return QStringLiteral("bench"); }
    QString networkHostName() const override { return QStringLiteral("bench"); }
    OperatingSystem operatingSystem() const override { return {QStringLiteral("Debian GNU/Linux"), 12, 0, 0}; }
};

class NoBrowser final : public WebBrowser
{
public:
    bool openUrl(const QUrl &) override { return false; }
    void registerUrlScheme(const QString &) override {}
};

class NoLoginItems final : public LoginItemService
{
public:
    LoginItemStatus status() const override { return LoginItemStatus::notRegistered; }
    std::optional<QString> registerApp() override { return QStringLiteral("bench"); }
    std::optional<QString> unregisterApp() override { return std::nullopt; }
    QString programPath() const override { return {}; }
};

// Updates are off without a feed: nothing below is ever called.
class NoSignatures final : public SignatureVerifier
{
public:
    bool verifyEd25519(const QByteArray &, const QByteArray &, QByteArrayView) const override { return false; }
};

class NoInstaller final : public PackageInstaller
{
public:
    void install(const QString &) override {}
};

class NoUpdateDialogs final : public UpdaterUserDriver
{
public:
    void showCheckingForUpdates() override {}
    void showUpdateFound(const Offer &) override {}
    void showUpToDate(const QString &) override {}
    void showDownloadProgress(qint64, qint64) override {}
    void showInstalling() override {}
    void showInstallerUnavailable(const QString &) override {}
    void showError(const QString &) override {}
    void dismissProgress() override {}
};

// Everything a settings pane is handed, over `home`, with the library's folder.
struct Application
{
    BenchPaths paths;
    BenchDisplays displays;
    BenchClock clock;
    NoDialogs dialogs;
    NoWorkspace workspace;
    NoLockScreen lockScreenSystem;
    NoProcesses processes;
    NoPictures pictures;
    MemoryDefaults defaults;
    NoCredentials credentials;
    BenchDevice deviceInfo;
    NoBrowser browser;
    ConfigStore config;
    ThumbnailCache thumbnails;
    LockScreenSync lockScreen;
    PosterSync posterSync;
    RotationTrigger rotation;
    WallpaperAppearanceTrigger appearance;
    KeychainStore keychain;
    DeviceIdentity device;
    APIClient api;
    TokenRefresher refresher;
    AuthManager auth;
    TelemetryReporter telemetry;
    NoLoginItems loginItems;
    LaunchAtLogin launchAtLogin;
    NoSignatures signatures;
    NoInstaller installer;
    UpdaterController updates;
    std::unique_ptr<AppState> state;

    Application(const QString &home, const QString &folder)
        : paths(home)
        , config(paths.appDataDir())
        , thumbnails(paths)
        , lockScreen(lockScreenSystem, processes, config, paths, clock)
        , posterSync(displays, pictures, paths, clock)
        , keychain(credentials)
        , device(deviceInfo, defaults)
        , api(APIClient::Options{QUrl(QStringLiteral("http://127.0.0.1:9"))}, ClientIdentity::of(device), keychain)
        , refresher(api, keychain, clock)
        , auth(AuthManager::Services{api, refresher, keychain, defaults, clock, browser,
                                     QUrl(QStringLiteral("https://orvella.example/")), QStringLiteral("bench")})
        , telemetry(api, defaults, clock, device)
        , launchAtLogin(loginItems)
        , updates(Updater::Services{defaults, clock, paths, signatures, installer}, Updater::Options{},
                  std::make_unique<NoUpdateDialogs>())
    {
        config.update([&](PlaylistConfig &c) { c.folderPath = folder; });
        launch();
    }
    // A launch: the state as it is built at start-up, no still loaded yet.
    void launch() { state = std::make_unique<AppState>(AppState::Services{config, displays, dialogs, workspace, thumbnails,
                                                                          lockScreen, rotation, appearance, clock}); }
    SettingsContext context()
    {
        return SettingsContext{.state = *state,
                               .configStore = config,
                               .rotationTrigger = rotation,
                               .fileDialogs = dialogs,
                               .authManager = auth,
                               .apiClient = api,
                               .userDefaults = defaults,
                               .telemetryReporter = telemetry,
                               .posterSync = posterSync,
                               .lockScreenSync = lockScreen,
                               .deviceIdentity = device,
                               .clock = clock,
                               .launchAtLogin = launchAtLogin,
                               .updaterController = updates};
    }
};

// The lateness of a timer that should fire every few milliseconds: how long
// the main thread could not answer.
class LatencyProbe
{
public:
    LatencyProbe()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(latencyTickMs);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const double gap = double(clock.nsecsElapsed()) / 1e6;
            clock.restart();
            lateness.push_back(std::max(0.0, gap - latencyTickMs));
        });
        clock.start();
        timer.start();
    }
    void reset()
    {
        lateness.clear();
        clock.restart();
    }
    double worst() const { return lateness.empty() ? 0 : *std::max_element(lateness.begin(), lateness.end()); }
    double percentile(double q) const
    {
        if (lateness.empty())
            return 0;
        std::vector<double> sorted = lateness;
        std::sort(sorted.begin(), sorted.end());
        return sorted[size_t(q * double(sorted.size() - 1))];
    }
    size_t over(double ms) const { return size_t(std::count_if(lateness.begin(), lateness.end(), [ms](double l) { return l > ms; })); }

private:
    QTimer timer;
    QElapsedTimer clock;
    std::vector<double> lateness;
};

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Times every event the main thread handles from its event loop: the longest
// in wall time and in the thread's CPU time.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --depth;
            return handled;
        }
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        const double cpu = threadCpuMs() - cpuBefore;
        const double ms = double(wall.nsecsElapsed()) / 1e6;
        longestWall = std::max(longestWall, ms);
        longestCpu = std::max(longestCpu, cpu);
        --depth;
        return handled;
    }
    void resetLongest() { longestWall = longestCpu = 0; }

    double longestWall = 0;
    double longestCpu = 0;

private:
    int depth = 0;
};

TimedApplication *timedApp = nullptr;

// Runs the event loop until `done` or `boundMs` pass; false on the bound.
template <typename Done>
bool runUntil(Done done, int boundMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool allVisibleHaveStills(const LibrarySettingsView &pane)
{
    const LibraryGridModel *model = pane.gridModel();
    for (const int row : pane.grid()->visibleRows()) {
        if (model->stillState(row) != LibraryGridModel::StillState::shown)
            return false;
    }
    return true;
}

bool makeClip(const QString &path, int variant)
{
    static const char *const sources[] = {
        "testsrc2=size=1280x720:rate=30:duration=4",
        "smptehdbars=size=1280x720:rate=30:duration=4,noise=alls=6:allf=t",
        "testsrc=size=1280x720:rate=30:duration=4,hue=h=90",
        "gradients=size=1280x720:rate=30:duration=4:speed=0.05",
        "rgbtestsrc=size=1280x720:rate=30:duration=4,noise=alls=6:allf=t",
        "testsrc2=size=1280x720:rate=30:duration=4,negate",
        "yuvtestsrc=size=1280x720:rate=30:duration=4",
        "pal100bars=size=1280x720:rate=30:duration=4,noise=alls=6:allf=t+u",
        "cellauto=size=1280x720:rate=30:rule=110,trim=duration=4",
        "testsrc2=size=1280x720:rate=30:duration=4,boxblur=4",
    };
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QString::fromLatin1(sources[variant % distinctClips]), QStringLiteral("-c:v"),
                  QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitCode() == 0;
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().split(' ').value(0).toDouble();
}

void latencyLine(const char *what, LatencyProbe &probe)
{
    std::printf("  %-40s event loop late: longest %6.1f ms, p99 %5.1f ms, %zu times over 50 ms\n", what, probe.worst(),
                probe.percentile(0.99), probe.over(50));
    std::printf("  %-40s longest event: %6.1f ms wall, %5.1f ms CPU of the main thread\n", "", timedApp->longestWall,
                timedApp->longestCpu);
    probe.reset();
    timedApp->resetLongest();
}

// Scrolls the grid by `step` pixels every `everyMs` until the end or
// `untilValue`, letting the event loop run in between.
void scroll(LibrarySettingsView &pane, int step, int everyMs, int untilValue)
{
    QScrollBar *bar = pane.grid()->verticalScrollBar();
    while (bar->value() < std::min(untilValue, bar->maximum())) {
        bar->setValue(bar->value() + step);
        runFor(everyMs);
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir dir;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", dir.path().toLocal8Bit());
    TimedApplication app(argc, argv);
    timedApp = &app;

    // ORVELLA_BENCH_CLIPS: a folder where the clips are kept between runs.
    const QString kept = qEnvironmentVariable("ORVELLA_BENCH_CLIPS");
    const QString clips = kept.isEmpty() ? dir.filePath(QStringLiteral("clips")) : kept + QStringLiteral("/library");
    QDir().mkpath(clips);
    for (int i = 0; i < distinctClips; ++i) {
        const QString clip = clips + QStringLiteral("/kind-%1.mp4").arg(i);
        if (!QFile::exists(clip) && !makeClip(clip, i)) {
            std::printf("could not make clip %d\n", i);
            return 1;
        }
    }
    const QString folder = dir.filePath(QStringLiteral("LiveWallpapers"));
    QDir().mkpath(folder);
    for (int i = 0; i < videos; ++i)
        QFile::link(clips + QStringLiteral("/kind-%1.mp4").arg(i % distinctClips),
                    folder + QStringLiteral("/video %1.mp4").arg(i, 3, 10, QLatin1Char('0')));
    std::printf("%d videos (%d distinct 1280x720 clips of 4 s), pane %dx%d, load average %.2f\n", videos,
                distinctClips, paneSize.width(), paneSize.height(), loadAverage());

    LatencyProbe probe;
    app.resetLongest();
    runFor(1000);
    std::printf("the machine alone (idle event loop, 1 s):\n");
    latencyLine("idle", probe);

    // A warm cache: every still made once, as an earlier launch left them.
    const QString warmHome = dir.filePath(QStringLiteral("warm"));
    Application warm(warmHome, folder);
    {
        QElapsedTimer making;
        making.start();
        for (const LibraryVideoItem &item : warm.state->libraryItems())
            warm.state->loadItemDetails(item);
        if (!runUntil([&] {
                for (const LibraryVideoItem &item : warm.state->libraryItems()) {
                    if (!item.thumbnail)
                        return false;
                }
                return true;
            }, 600000)) {
            std::printf("the stills were not made\n");
            return 1;
        }
        warm.thumbnails.waitForWork();
        std::printf("warm cache filled in %.1f s\n", double(making.elapsed()) / 1000.0);
    }

    std::vector<double> openMs;
    int cellsOnScreen = 0;
    for (int round = 0; round < openRounds; ++round) {
        warm.launch();
        QElapsedTimer clock;
        clock.start();
        LibrarySettingsView pane(warm.context());
        pane.resize(paneSize);
        pane.show();
        if (!runUntil([&] { return !pane.grid()->visibleRows().isEmpty() && allVisibleHaveStills(pane); }, 30000)) {
            std::printf("the pane did not show its stills\n");
            return 1;
        }
        pane.repaint();
        openMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        cellsOnScreen = int(pane.grid()->visibleRows().size());
        // Let the running times arrive before the next launch.
        runUntil([&] { return false; }, 300);
        warm.thumbnails.waitForWork();
    }
    std::sort(openMs.begin(), openMs.end());
    std::printf("open with a warm cache (%d cells on screen), %d launches:\n", cellsOnScreen, openRounds);
    std::printf("  %-40s median %6.1f ms  (min %.1f, max %.1f)   target < 300 ms\n", "pane painted with its stills",
                openMs[openMs.size() / 2], openMs.front(), openMs.back());

    {
        warm.launch();
        LibrarySettingsView pane(warm.context());
        pane.resize(paneSize);
        pane.show();
        runUntil([&] { return allVisibleHaveStills(pane); }, 30000);
        probe.reset();
        app.resetLongest();
        QElapsedTimer clock;
        clock.start();
        // A quick flick: 120 pixels every 16 ms, top to bottom.
        scroll(pane, 120, 16, INT_MAX);
        runUntil([&] { return allVisibleHaveStills(pane); }, 30000);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        std::printf("warm scroll through all %d videos in %.0f ms (%d px):\n", videos, ms,
                    pane.grid()->verticalScrollBar()->maximum());
        latencyLine("while the stills come from the cache", probe);
        warm.thumbnails.waitForWork();
    }

    {
        const QString coldHome = dir.filePath(QStringLiteral("cold"));
        Application cold(coldHome, folder);
        probe.reset();
        app.resetLongest();
        QElapsedTimer clock;
        clock.start();
        LibrarySettingsView pane(cold.context());
        pane.resize(paneSize);
        pane.show();
        if (!runUntil([&] { return !pane.grid()->visibleRows().isEmpty() && allVisibleHaveStills(pane); }, 300000)) {
            std::printf("the cold stills did not arrive\n");
            return 1;
        }
        std::printf("cold cache:\n");
        std::printf("  %-40s %6.0f ms for %lld cells\n", "every still on screen made", double(clock.nsecsElapsed()) / 1e6,
                    qlonglong(pane.grid()->visibleRows().size()));
        latencyLine("while they arrive", probe);
        clock.restart();
        // Reading pace: a row about every 300 ms through the first 120 videos.
        const int rowHeight = pane.grid()->gridSize().height();
        const int columns = pane.grid()->columns().count;
        scroll(pane, rowHeight / 4, 75, rowHeight * (120 / columns));
        runUntil([&] { return allVisibleHaveStills(pane); }, 300000);
        std::printf("  %-40s %6.0f ms\n", "scrolled through the first 120 videos", double(clock.nsecsElapsed()) / 1e6);
        latencyLine("while stills keep coming", probe);
        cold.thumbnails.waitForWork();
    }
    std::printf("load average at the end %.2f\n", loadAverage());
    return 0;
}
