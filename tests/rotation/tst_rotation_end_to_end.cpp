#include "app/AppDelegate.h"
#include "app/CompositionRoot.h"
#include "config/ConfigStore.h"
#include "fakes/FakeClock.h"
#include "fakes/VideoFixtures.h"
#include "platform/MakePlatform.h"
#include "playback/WallpaperEngine.h"
#include "rotation/RotationController.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>

using namespace orvella;

namespace {

// The colour in the middle of the primary display, as the X server shows it.
QColor centreOfScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QPoint centre = screen->geometry().center();
    // A small patch keeps each look cheap on a busy machine.
    const QImage shot = screen->grabWindow(0, centre.x() - 4, centre.y() - 4, 8, 8).toImage();
    if (shot.isNull())
        return {};
    return shot.pixelColor(4, 4);
}

bool isRed(const QColor &c)
{
    return c.isValid() && c.red() > 180 && c.green() < 80 && c.blue() < 80;
}

bool isBlue(const QColor &c)
{
    return c.isValid() && c.blue() > 180 && c.red() < 80 && c.green() < 80;
}

} // namespace

// The whole road on a real X display: the real platform, engine, windows and
// mpv; a folder of two clips; the rotation moving on once the interval passed.
class RotationEndToEndTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondClipAppearsAfterTheInterval()
    {
        const QString folder = QDir::home().filePath(QStringLiteral("LiveWallpapers"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(VideoFixtures::colourSequence(folder + QStringLiteral("/1-red.mp4"), {QStringLiteral("red")}, 2));
        QVERIFY(VideoFixtures::colourSequence(folder + QStringLiteral("/2-blue.mp4"), {QStringLiteral("blue")}, 2));

        // The real services, but time toward the interval moves when the test says.
        std::unique_ptr<PlatformServices> services = makePlatform();
        auto fakeClock = std::make_unique<FakeClock>(QDateTime::currentDateTimeUtc());
        FakeClock &clock = *fakeClock;
        services->clock = std::move(fakeClock);
        // Not the first launch, which would wait for the login-item question.
        services->userDefaults->setValue(QStringLiteral("hasRequestedLoginItem"), true);
        CompositionRoot root(std::move(services), CompositionRoot::Options::fromSettings());
        ConfigStore &store = *root.configStore;
        const double interval = 8;
        const QDateTime written = clock.now();
        store.update([&](PlaylistConfig &c) {
            c.folderPath = folder;
            c.intervalSeconds = interval;
            c.currentIndex = 0;
            c.lastAdvanced = written;
        });

        AppDelegate &delegate = *root.delegate;
        delegate.applicationDidFinishLaunching();
        QVERIFY(delegate.rotationController->isRunning());

        // The first clip plays and the position stays until the interval passed.
        QTRY_VERIFY_WITH_TIMEOUT(isRed(centreOfScreen()), 60000);
        const QImage before = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        QCOMPARE(store.load().currentIndex, 0);

        // Just short of the interval the next sample keeps it; once it has
        // passed, the next sample (the timer's) moves on.
        clock.advance(interval - 1);
        delegate.rotationController->tick(false);
        QCOMPARE(store.load().currentIndex, 0);
        clock.advance(1);
        delegate.rotationController->tick(false);
        QCOMPARE(store.load().currentIndex, 1);

        QTRY_VERIFY_WITH_TIMEOUT(isBlue(centreOfScreen()), 60000);
        const QImage after = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        QVERIFY(before != after);

        // Locking the screen (the desktop's screen saver on the session bus)
        // pauses the wallpaper; unlocking resumes it, as the window is visible.
        WallpaperWindow *window = delegate.wallpaperEngine->windows().value(0);
        QVERIFY(window);
        QVERIFY(window->queuePlayer().rate() > 0);
        const QString saverName = QStringLiteral("saver");
        {
            QDBusConnection saver = QDBusConnection::connectToBus(QDBusConnection::SessionBus, saverName);
            QVERIFY(saver.registerService(QStringLiteral("org.gnome.ScreenSaver")));
            const auto announce = [&](bool active) {
                QDBusMessage message = QDBusMessage::createSignal(
                    QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver"),
                    QStringLiteral("ActiveChanged"));
                message << active;
                saver.send(message);
            };
            // Announced until it shows: a signal sent before the bus has routed
            // our name to its new owner would be dropped, and repeats are harmless.
            const auto announceUntil = [&](bool active, const std::function<bool()> &shown) {
                for (int attempt = 0; attempt < 40; ++attempt) {
                    announce(active);
                    if (QTest::qWaitFor(shown, 500))
                        return true;
                }
                return false;
            };
            QVERIFY(announceUntil(true, [&] { return window->queuePlayer().rate() == 0; }));
            QVERIFY(announceUntil(false, [&] { return window->queuePlayer().rate() > 0; }));
        }
        QDBusConnection::disconnectFromBus(saverName);

        // What is on disk says where to resume.
        QFile file(store.fileURL());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(json.value(QStringLiteral("currentIndex")).toInteger(), 1);
    }
};

QTEST_MAIN(RotationEndToEndTest)
#include "tst_rotation_end_to_end.moc"
