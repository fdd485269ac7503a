/*
 * Tests LockScreenSync against a fake clock, process runner, system description and paths, so no
 * real process runs and time moves only when the code asks it to. Each Fixture builds a fresh set
 * of these. The sync object's sleep callback advances the fake clock, so polling loops end at once
 * while their elapsed time can still be checked. The tests cover choosing the aerial slot,
 * installing a clip with a one-time backup and a login-window picture, parsing the GeneratedUID
 * output, debouncing lock events and restarting the agent, restoring, still-picture desktops, and
 * the status text. Calls that queue work are followed by waitForQueue before anything is checked.
 */
#include "config/ConfigStore.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeLockScreenSystem.h"
#include "fakes/FakePaths.h"
#include "fakes/FakeProcessRunner.h"
#include "fakes/TraceRecorder.h"
#include "fakes/VideoFixtures.h"
#include "sync/LockScreenSync.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace orvella;

namespace {

// The fake runner's handler and the count checks match programs by these exact strings, so the
// Fixture's system.where must carry the same paths.
const QString killall = QStringLiteral("/usr/bin/killall");
const QString pgrep = QStringLiteral("/usr/bin/pgrep");
const QString dscl = QStringLiteral("/usr/bin/dscl");

// Returns an empty array when the file cannot be opened, so a missing state file parses to an
// empty JSON object.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY in a void helper returns only from the helper; the failure is still recorded for the
// calling test.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestLockScreenSync : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir clips;
    // Paths of the two clips that initTestCase generates into the temporary directory.
    QString clip(const QString &name) const { return clips.filePath(name); }

    // A temporary aerial folder, login-picture folder and fake tools: the
    // agent is back at once unless a test says otherwise.
    struct Fixture
    {
        // Members are built in declaration order, and config and sync take earlier members, so
        // sync must stay below paths, clock, system and runner.
        FakePaths paths;
        FakeClock clock;
        FakeLockScreenSystem system;
        FakeProcessRunner runner;
        ConfigStore config{paths.appDataDir()};
        // The sleep callback only advances the fake clock, so waits inside the sync take no real
        // time.
        LockScreenSync sync{system, runner, config, paths, clock, [this](double s) { clock.advance(s); }};
        QString aerials = paths.homeDir() + QStringLiteral("/aerials");
        QString loginRoot = paths.homeDir() + QStringLiteral("/Desktop Pictures");
        // The pgrep handler reads this on every call, so a test can change it after the Fixture is
        // built.
        bool agentComesBack = true;

        Fixture()
        {
            QDir().mkpath(aerials);
            // The two trailing names are the processes that the restart kills and that pgrep looks
            // for.
            system.where = {aerials, loginRoot, dscl, killall, pgrep, QStringLiteral("WallpaperAgent"),
                            QStringLiteral("WallpaperAerialsExtension")};
            // pgrep exit 0 means the agent is running. The dscl answer supplies the identifier
            // that names the login-window folder. Any other program succeeds with no output.
            runner.setHandler([this](const QString &program, const QStringList &) {
                if (program == pgrep)
                    return FakeProcessRunner::exited(agentComesBack ? 0 : 1);
                if (program == dscl)
                    return FakeProcessRunner::exited(0, "GeneratedUID: 5A1B-77C2\n");
                return FakeProcessRunner::exited(0);
            });
        }

        QString slot(const QString &name) const { return aerials + QLatin1Char('/') + name; }
        void setEnabled(bool on)
        {
            config.update([on](PlaylistConfig &c) { c.lockScreenEnabled = on; });
        }
        QJsonObject state() const
        {
            return QJsonDocument::fromJson(readAll(sync.stateFilePath())).object();
        }
        // The restore reports through a callback, which is read only after the queue and any
        // posted events are drained. If the callback never ran, value_or gives false, so a silent
        // restore counts as a failure.
        bool restoreAndWait()
        {
            std::optional<bool> result;
            sync.restore([&](bool restored) { result = restored; });
            sync.waitForQueue();
            QCoreApplication::sendPostedEvents();
            return result.value_or(false);
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(clips.isValid());
        // The two clips differ in size, 64x36 and 48x28, so later size checks on a still or login
        // picture tell which clip it came from.
        QVERIFY(VideoFixtures::testPattern(clip(QStringLiteral("first.mov")), 64, 36, 1.0));
        QVERIFY(VideoFixtures::testPattern(clip(QStringLiteral("second.mov")), 48, 28, 1.0));
        // USER is read when building the dscl query, which appears below as /Users/tester.
        qputenv("USER", "tester");
    }

    void slotChoice_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("slot");
        // Only names ending in exactly lower-case .mov are slots. A backup or a .tmp staging file
        // beside A.mov is passed over, and an empty expected slot means none is found.
        QTest::newRow("backup and staging are not slots")
            << QStringList{QStringLiteral("A.mov.orvella-backup"), QStringLiteral("B.mov.tmp"), QStringLiteral("A.mov")}
            << QStringLiteral("A.mov");
        QTest::newRow("upper-case extension is not a slot") << QStringList{QStringLiteral("C.MOV")} << QString();
        QTest::newRow("other movies are not slots")
            << QStringList{QStringLiteral("clip.mp4"), QStringLiteral("D.mov.restore.tmp")} << QString();
        QTest::newRow("empty folder") << QStringList{} << QString();
    }
    void slotChoice()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, slot);
        Fixture f;
        for (const QString &entry : entries)
            write(f.slot(entry), "movie");
        const auto found = f.sync.findAerialSlot();
        // Expected value: an empty string when no slot should be found, otherwise the full path
        // inside the aerial folder.
        QCOMPARE(found.value_or(QString()), slot.isEmpty() ? QString() : f.slot(slot));
        QCOMPARE(f.sync.isAerialAvailable(), !slot.isEmpty());
    }

    void missingFolderHasNoSlot()
    {
        Fixture f;
        // Removes the aerial folder itself, not just its contents.
        QDir(f.aerials).removeRecursively();
        QVERIFY(!f.sync.isAerialAvailable());
    }

    void installBacksUpOnceAndSwaps()
    {
        Fixture f;
        write(f.slot(QStringLiteral("A.mov")), "original aerial");
        TraceRecorder trace;

        f.sync.handleHEVCReady(clip(QStringLiteral("first.mov")));
        f.sync.waitForQueue();
        QVERIFY(trace.contains(QStringLiteral("LockScreenSync proceeding to install with first.mov")));
        QVERIFY(trace.contains(QStringLiteral("install() starting for first.mov")));
        QVERIFY(trace.contains(QStringLiteral("found aerial slot A.mov")));
        // The first install moves the original aside under the .orvella-backup name before the
        // clip takes the slot.
        QCOMPARE(readAll(f.slot(QStringLiteral("A.mov.orvella-backup"))), QByteArray("original aerial"));
        QCOMPARE(readAll(f.slot(QStringLiteral("A.mov"))), readAll(clip(QStringLiteral("first.mov"))));
        // The swap stages through A.mov.tmp, and that file must not remain.
        QVERIFY(!QFile::exists(f.slot(QStringLiteral("A.mov.tmp"))));
        const QJsonObject state = f.state();
        // The state file holds exactly these two keys.
        QCOMPARE(state.size(), 2);
        QCOMPARE(state.value(QStringLiteral("aerialPath")).toString(), f.slot(QStringLiteral("A.mov")));
        QCOMPARE(state.value(QStringLiteral("backupPath")).toString(), f.slot(QStringLiteral("A.mov.orvella-backup")));

        f.sync.handleHEVCReady(clip(QStringLiteral("second.mov")));
        f.sync.waitForQueue();
        // The second install leaves the backup alone, so it still holds the original rather than
        // first.mov.
        QCOMPARE(readAll(f.slot(QStringLiteral("A.mov.orvella-backup"))), QByteArray("original aerial"));
        QCOMPARE(readAll(f.slot(QStringLiteral("A.mov"))), readAll(clip(QStringLiteral("second.mov"))));
        // Installing never restarts the wallpaper processes; the next lock does.
        QCOMPARE(f.runner.count(killall), 0);
    }

    void installWritesTheLoginWindowPicture()
    {
        Fixture f;
        write(f.slot(QStringLiteral("A.mov")), "original aerial");
        f.sync.install(clip(QStringLiteral("first.mov")));
        // The folder is named by the identifier in the fake dscl reply, below the login-picture
        // root.
        const QString folder = f.loginRoot + QStringLiteral("/5A1B-77C2");
        // The picture has first.mov's 64x36 frame size, so it was taken from the installed clip.
        // The staging name lockscreen.new.png must be gone afterwards.
        QCOMPARE(QImage(folder + QStringLiteral("/lockscreen.png")).size(), QSize(64, 36));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/lockscreen.new.png")));
        QVERIFY(f.runner.commandLines().contains(dscl + QStringLiteral(" . -read /Users/tester GeneratedUID")));
    }

    void nothingHappensWithoutASlotOrWithANullCopy()
    {
        Fixture f;
        TraceRecorder trace;
        // A null copy is ignored, and the fixture's aerial folder is empty, so install finds no
        // slot and does nothing: no state file and no login-picture folder.
        f.sync.handleHEVCReady(std::nullopt);
        f.sync.install(clip(QStringLiteral("first.mov")));
        QVERIFY(!trace.contains(QStringLiteral("found aerial slot")));
        QVERIFY(!trace.contains(QStringLiteral("proceeding")));
        QVERIFY(!QFile::exists(f.sync.stateFilePath()));
        QVERIFY(!QDir(f.loginRoot).exists());
    }

    void failedSwapLeavesNoState()
    {
        Fixture f;
        write(f.slot(QStringLiteral("A.mov")), "original aerial");
        TraceRecorder trace;
        // The source clip does not exist, so the swap fails and the original slot, the state file
        // and the login folder are all left untouched.
        f.sync.install(clip(QStringLiteral("missing.mov")));
        QVERIFY(trace.contains(QStringLiteral("aerial slot swap failed: ")));
        QCOMPARE(readAll(f.slot(QStringLiteral("A.mov"))), QByteArray("original aerial"));
        QVERIFY(!QFile::exists(f.sync.stateFilePath()));
        QVERIFY(!QDir(f.loginRoot).exists());
    }

    void generatedUIDParsing_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("usual answer") << QByteArray("GeneratedUID: 1F2E3D4C-0000-4AAA-9BBB-123456789ABC\n")
                                      << QStringLiteral("1F2E3D4C-0000-4AAA-9BBB-123456789ABC");
        QTest::newRow("no line break") << QByteArray("GeneratedUID: ABC") << QStringLiteral("ABC");
        // Surrounding spaces are trimmed from the value.
        QTest::newRow("extra spaces") << QByteArray("GeneratedUID:    ABC  \n") << QStringLiteral("ABC");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("only spaces") << QByteArray("   ") << QString();
        // Empty output, whitespace, invalid UTF-8 and a value that would climb out of the
        // login-picture root all yield no identifier.
        QTest::newRow("not UTF-8") << QByteArray("GeneratedUID: \xff\xfe") << QString();
        QTest::newRow("leaves the folder") << QByteArray("GeneratedUID: ../../etc\n") << QString();
    }
    void generatedUIDParsing()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, identifier);
        QCOMPARE(LockScreenSync::parseGeneratedUID(output).value_or(QString()), identifier);
    }

    // The second lock comes 0.3 s after the restart and is ignored, so killall runs once. After
    // another 1.5 s, 1.8 s in all, the next lock restarts again.
    void duplicateLockWithinOneAndAHalfSeconds()
    {
        Fixture f;
        f.setEnabled(true);
        TraceRecorder trace;
        f.sync.handleScreenLocked();
        f.sync.waitForQueue();
        f.clock.advance(0.3);
        f.sync.handleScreenLocked();
        f.sync.waitForQueue();
        QCOMPARE(f.runner.count(killall), 1);
        // One killall ends both processes. pgrep -x then checks for the agent by its exact name.
        QVERIFY(f.runner.commandLines().contains(killall + QStringLiteral(" WallpaperAgent WallpaperAerialsExtension")));
        QVERIFY(f.runner.commandLines().contains(pgrep + QStringLiteral(" -x WallpaperAgent")));
        QVERIFY(trace.contains(QStringLiteral("[LockScreenSync] lock event, restarted 0.3s ago, treating as duplicate notification")));

        f.clock.advance(1.5);
        f.sync.handleScreenLocked();
        f.sync.waitForQueue();
        QCOMPARE(f.runner.count(killall), 2);
    }

    void lockWhileOffDoesNothing()
    {
        Fixture f;
        f.setEnabled(false);
        f.sync.handleScreenLocked();
        f.sync.waitForQueue();
        // With the toggle off, no command runs at all, not even pgrep.
        QVERIFY(f.runner.commandLines().isEmpty());
    }

    // The agent never comes back: polled every 0.2 s for 3 s, then ended once more.
    void agentThatStaysAwayIsEndedOnceMore()
    {
        Fixture f;
        f.agentComesBack = false;
        TraceRecorder trace;
        const QDateTime start = f.clock.now();
        f.sync.restartWallpaperAgent();
        // One killall starts the restart, and the second comes after the 3 s confirmation window
        // runs out.
        QCOMPARE(f.runner.count(killall), 2);
        QCOMPARE(f.runner.count(pgrep), 17); // t = 0, 0.2, ... 3.0, and the final check
        // Fake time moves only through the sleep callback: 15 steps of 0.2 s make 3000 ms.
        QCOMPARE(start.msecsTo(f.clock.now()), 3000);
        QVERIFY(trace.contains(
            QStringLiteral("[LockScreenSync] WallpaperAgent relaunch not confirmed within 3.0s, retrying")));
    }

    void restoreTwice()
    {
        Fixture f;
        write(f.slot(QStringLiteral("A.mov")), "original aerial");
        f.sync.install(clip(QStringLiteral("first.mov")));
        QVERIFY(f.restoreAndWait());
        QCOMPARE(readAll(f.slot(QStringLiteral("A.mov"))), QByteArray("original aerial"));
        // A successful restore removes the state file but keeps the backup. The second restore
        // then has no state and returns false.
        QVERIFY(!QFile::exists(f.sync.stateFilePath()));
        QVERIFY(QFile::exists(f.slot(QStringLiteral("A.mov.orvella-backup"))));
        QVERIFY(!QFile::exists(f.slot(QStringLiteral("A.mov.restore.tmp"))));
        // Unlike install, restore restarts the wallpaper processes once.
        QCOMPARE(f.runner.count(killall), 1); // the restored movie is picked up at once
        QVERIFY(!f.restoreAndWait());
    }

    void restoreWithoutBackupChangesNothing()
    {
        Fixture f;
        write(f.slot(QStringLiteral("A.mov")), "current");
        f.sync.install(clip(QStringLiteral("first.mov")));
        // Without the backup, the restore refuses: the slot keeps the installed clip and the state
        // file stays.
        QVERIFY(QFile::remove(f.slot(QStringLiteral("A.mov.orvella-backup"))));
        const QByteArray before = readAll(f.slot(QStringLiteral("A.mov")));
        QVERIFY(!f.restoreAndWait());
        QCOMPARE(readAll(f.slot(QStringLiteral("A.mov"))), before);
        QVERIFY(QFile::exists(f.sync.stateFilePath()));
    }

    // Desktops with a still lock screen picture (Linux) get the video's still.
    void stillPictureFollowsAndIsRestored()
    {
        Fixture f;
        // Clearing where leaves no aerial folder or tool paths, so only the still-picture path is
        // left.
        f.system.where = {};
        f.system.stillPictureSupported = true;
        const QString own = f.paths.homeDir() + QStringLiteral("/mine.png");
        write(own, "picture");
        f.system.stillPicture = own;

        // The clock moves 1 s before each install, so the two installs happen at different fake
        // times.
        f.clock.advance(1);
        f.sync.install(clip(QStringLiteral("first.mov")));
        const QString firstStill = f.system.stillPicture;
        QVERIFY(firstStill.startsWith(f.sync.stillPictureDirectory() + QStringLiteral("/lockscreen-")));
        QCOMPARE(QImage(firstStill).size(), QSize(64, 36));

        f.clock.advance(1);
        f.sync.install(clip(QStringLiteral("second.mov")));
        const QString secondStill = f.system.stillPicture;
        QVERIFY(secondStill != firstStill); // a new name, so that the desktop reloads it
        // Only the newest still stays in the directory; the first is deleted when the second is
        // set.
        QCOMPARE(QDir(f.sync.stillPictureDirectory()).entryList(QDir::Files), QStringList{QFileInfo(secondStill).fileName()});

        QVERIFY(f.restoreAndWait());
        // The restore puts back the user's own picture and deletes the generated still.
        QCOMPARE(f.system.stillPicture, own);
        QVERIFY2(!QFileInfo::exists(secondStill), "a still left behind by the restore");
        QVERIFY(!f.restoreAndWait());
    }

    // A lock screen on the desktop's default picture gets the default back.
    void defaultStillPictureComesBackAsDefault()
    {
        Fixture f;
        f.system.where = {};
        f.system.stillPictureSupported = true;
        f.system.stillPicture.clear();
        // An empty picture marked as default stands for the desktop's default lock screen picture.
        f.system.stillPictureIsDefault = true;
        f.sync.install(clip(QStringLiteral("first.mov")));
        QVERIFY(f.system.stillPicture.startsWith(f.sync.stillPictureDirectory()));
        QVERIFY(f.restoreAndWait());
        // Restoring a default writes an empty value, which is the last entry in the history.
        QCOMPARE(f.system.stillPictureHistory.last(), QString());
        QVERIFY(QDir(f.sync.stillPictureDirectory()).entryList(QDir::Files).isEmpty());
    }

    // Without a slot no HEVC copy is needed: the still comes from the source.
    void stillPictureFromTheSourceWithoutASlot()
    {
        Fixture f;
        f.system.where = {};
        f.system.stillPictureSupported = true;
        // With no aerial slot, needsHEVCCopy is false. handleStillSource then makes the still
        // straight from the given clip, here second.mov at 48x28.
        QVERIFY(!f.sync.needsHEVCCopy());
        f.sync.handleStillSource(clip(QStringLiteral("second.mov")));
        f.sync.waitForQueue();
        QCOMPARE(QImage(f.system.stillPicture).size(), QSize(48, 28));

        // When still pictures are unsupported, handleStillSource sets nothing.
        f.system.stillPictureSupported = false;
        f.system.stillPicture.clear();
        f.sync.handleStillSource(clip(QStringLiteral("first.mov")));
        f.sync.waitForQueue();
        QVERIFY(f.system.stillPicture.isEmpty());
    }

    void statusText_data()
    {
        // Columns: whether a slot file exists, what the lock screen shows, whether an aerial
        // folder is configured, the lock-screen toggle, the desktop-picture sync toggle, and the
        // expected text.
        QTest::addColumn<bool>("aerial");
        QTest::addColumn<int>("shows");
        QTest::addColumn<bool>("hasAerialFolder");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("posterSync");
        QTest::addColumn<QString>("text");
        const QString syncing = QStringLiteral("Syncing with playlist");
        const QString off = QStringLiteral("Off");
        const QString noAerial = QStringLiteral("No Apple Aerial wallpaper found. Pick one in Screen Saver settings first");
        const QString unsupported = QStringLiteral("This desktop's lock screen cannot show the wallpaper");
        const QString follows = QStringLiteral("The lock screen shows the desktop picture, which follows the playlist");
        const QString turnOn =
            QStringLiteral("The lock screen shows the desktop picture; turn on desktop picture sync to follow the playlist");
        const int none = int(LockScreenPicture::none);
        const int still = int(LockScreenPicture::stillPicture);
        const int desktop = int(LockScreenPicture::desktopPicture);
        QTest::newRow("aerial, on") << true << none << true << true << true << syncing;
        QTest::newRow("aerial, off") << true << none << true << false << true << off;
        // A folder with no slot gives the no-aerial message even with the toggle on.
        QTest::newRow("aerial folder without aerial") << false << none << true << true << true << noAerial;
        QTest::newRow("still picture (Plasma), on") << false << still << false << true << false << syncing;
        QTest::newRow("still picture (Plasma), off") << false << still << false << false << true << off;
        // GNOME, Cinnamon, MATE: the lock screen toggle changes nothing there.
        QTest::newRow("desktop picture, sync on") << false << desktop << false << false << true << follows;
        // For a desktop picture, only the sync toggle decides the text; the lock-screen toggle is
        // ignored.
        QTest::newRow("desktop picture, sync off") << false << desktop << false << true << false << turnOn;
        QTest::newRow("neither, on") << false << none << false << true << true << unsupported;
        // With neither an aerial nor a picture to show, the text is the same whatever the toggles.
        QTest::newRow("neither, off") << false << none << false << false << false << unsupported;
    }
    void statusText()
    {
        QFETCH(bool, aerial);
        QFETCH(int, shows);
        QFETCH(bool, hasAerialFolder);
        QFETCH(bool, enabled);
        QFETCH(bool, posterSync);
        QFETCH(QString, text);
        Fixture f;
        if (aerial)
            write(f.slot(QStringLiteral("A.mov")), "movie");
        if (!hasAerialFolder)
            f.system.where.aerialsDirectory.clear();
        // Support is derived from shows, so only the still-picture rows report still pictures as
        // supported.
        f.system.stillPictureSupported = shows == int(LockScreenPicture::stillPicture);
        f.system.shows = LockScreenPicture(shows);
        QCOMPARE(f.sync.statusText(enabled, posterSync), text);
    }
};

QTEST_GUILESS_MAIN(TestLockScreenSync)
#include "tst_lock_screen_sync.moc"
