/*
 * Tests that the wallpaper restore reads the pictures remembered by poster sync and lock screen
 * sync, writes them back through the fake desktop-picture and lock-screen services, and returns
 * one text line per restored item. Each test builds its own FakePlatform, seeds remembered state
 * on disk, calls WallpaperRestore::run, then checks both the returned lines and the fakes'
 * resulting state.
 */
#include "config/ConfigStore.h"
#include "fakes/FakePlatform.h"
#include "sync/LockScreenSync.h"
#include "sync/PosterSync.h"
#include "sync/WallpaperRestore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace orvella;

// What `orvella --restore-wallpaper` does: everything remembered on disk is
// put back through the platform's own services, and said.
class TestWallpaperRestore : public QObject
{
    Q_OBJECT

private:
    static QString picture(FakePlatform &fake, const QString &name)
    {
        // Creates the Pictures folder under the fake home first, since QFile does not create
        // missing directories.
        QDir().mkpath(fake.paths->homeDir() + QStringLiteral("/Pictures"));
        const QString path = fake.paths->homeDir() + QStringLiteral("/Pictures/") + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // Writes a few bytes so that a real file exists at the returned path.
        file.write("picture");
        return path;
    }

    static void writeJson(const QString &path, const QJsonObject &object)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // On failure QVERIFY records the test failure and returns from this helper only.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(object).toJson());
    }

private Q_SLOTS:
    void putsBackWhatWasRememberedAndSaysWhat()
    {
        FakePlatform fake;
        fake.displays->setDisplays({FakeDisplays::make(QStringLiteral("101"), QRect(0, 0, 1920, 1080)),
                                    FakeDisplays::make(QStringLiteral("202"), QRect(1920, 0, 1920, 1080))});
        const QString light = picture(fake, QStringLiteral("light.jpg"));
        const QString dark = picture(fake, QStringLiteral("dark.jpg"));
        const QString lock = picture(fake, QStringLiteral("lock.jpg"));
        // Places are keyed by display id, then by variant, with an empty string for the default
        // one; both currently hold the synced poster.
        fake.desktopPicture->places.insert(QStringLiteral("101"), {{QString(), QStringLiteral("/poster.png")},
                                                                   {QStringLiteral("dark"), QStringLiteral("/poster.png")}});
        PosterSync posters(*fake.displays, *fake.desktopPicture, *fake.paths, *fake.clock);
        // The key "101:dark" stores the dark variant of display 101; display 202 gets no state, so
        // no line is expected for it.
        posters.saveState({{QStringLiteral("101"), light}, {QStringLiteral("101:dark"), dark}});
        fake.lockScreen->stillPictureSupported = true;
        // The current still picture differs from the remembered original, so a restore has
        // something to change.
        fake.lockScreen->stillPicture = QStringLiteral("/still.png");
        writeJson(fake.paths->appDataDir() + QStringLiteral("/lockscreen-picture-state.json"),
                  {{QStringLiteral("originalPicture"), lock}});

        const QStringList lines = WallpaperRestore::run(*fake.services);
        const QString name = FakeDisplays::make(QStringLiteral("101"), {}).name;
        // The dark picture is listed before the light one; the final warning appears because
        // poster sync is left at its default setting.
        QCOMPARE(lines,
                 (QStringList{QStringLiteral("Restored the desktop picture of %1: %2, %3").arg(name, dark, light),
                              QStringLiteral("Restored the lock screen: ") + lock,
                              QStringLiteral("Desktop picture sync is on: the next video change sets its picture again.")}));
        QCOMPARE(fake.desktopPicture->places.value(QStringLiteral("101")).value(QStringLiteral("dark")), dark);
        QCOMPARE(fake.lockScreen->stillPicture, lock);
        QVERIFY(!QFile::exists(posters.stateFilePath()));

        // Everything was forgotten with the restore.
        QCOMPARE(WallpaperRestore::run(*fake.services), QStringList{QStringLiteral("Nothing to restore")});
    }

    void withTheSyncOffNoWarning()
    {
        FakePlatform fake;
        fake.displays->setDisplays({FakeDisplays::make(QStringLiteral("101"), QRect(0, 0, 1920, 1080))});
        // Turning the sync off is what drops the warning line, leaving exactly one line.
        ConfigStore(fake.paths->appDataDir()).update([](PlaylistConfig &c) { c.posterSyncEnabled = false; });
        const QString own = picture(fake, QStringLiteral("own.jpg"));
        PosterSync(*fake.displays, *fake.desktopPicture, *fake.paths, *fake.clock).saveState({{QStringLiteral("101"), own}});
        const QStringList lines = WallpaperRestore::run(*fake.services);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().endsWith(own));
        QCOMPARE(fake.desktopPicture->pictures.value(QStringLiteral("101")), own);
    }
};

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(TestWallpaperRestore)
#include "tst_wallpaper_restore.moc"
