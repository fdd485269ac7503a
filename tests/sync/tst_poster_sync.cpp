/*
 * Tests PosterSync with fakes for the displays, desktop pictures, paths and clock, using real
 * clips generated once in initTestCase. Each test builds a Fixture: two displays keyed "101" and
 * "202" that show pictures A and B. The fixture runs a sync and waits for syncFinished, whose
 * first argument is the applied poster path, or empty when none was applied. The checks cover the
 * JSON state file and the poster cache. The state file maps display keys, or "key:place", to the
 * original pictures. The poster cache holds files named poster-<ms>.png after the clock, together
 * with pruning. They also cover restoreOriginals, which puts the originals back and then removes
 * the state file whatever the outcome.
 */
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktopPicture.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakePaths.h"
#include "fakes/TraceRecorder.h"
#include "fakes/VideoFixtures.h"
#include "sync/PosterSync.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvella;

namespace {
// Waiting for a real decode on a worker thread of a busy machine.
constexpr int posterBoundMs = 60000;
} // namespace

class TestPosterSync : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir clips;
    // This gives the full path of a clip inside the temporary directory filled by initTestCase.
    QString clip(const QString &name) const { return clips.filePath(name); }

    // Two displays showing the user's pictures A and B, and a sync wired to them.
    struct Fixture
    {
        FakeDisplays displays;
        FakeDesktopPicture pictures;
        FakePaths paths;
        FakeClock clock;
        // The sync is built from the fakes declared above it, so those members must stay before it
        // to be constructed first.
        PosterSync sync{displays, pictures, paths, clock};
        QString pictureA = paths.homeDir() + QStringLiteral("/Pictures/a.jpg");
        QString pictureB = paths.homeDir() + QStringLiteral("/Pictures/b.jpg");

        Fixture()
        {
            // These are real image files, because restore skips originals that no longer exist on
            // disk (see restoreSkipsWhatCannotBePutBack).
            QDir().mkpath(paths.homeDir() + QStringLiteral("/Pictures"));
            for (const QString &picture : {pictureA, pictureB}) {
                QImage image(8, 8, QImage::Format_RGB32);
                image.fill(Qt::green);
                image.save(picture, "JPG");
            }
            displays.setDisplays({FakeDisplays::make(QStringLiteral("101"), QRect(0, 0, 1920, 1080)),
                                  FakeDisplays::make(QStringLiteral("202"), QRect(1920, 0, 1280, 1024))});
            pictures.pictures.insert(QStringLiteral("101"), pictureA);
            pictures.pictures.insert(QStringLiteral("202"), pictureB);
        }

        // Runs one whole sync and answers the poster it applied (empty if none).
        QString syncAndWait(const QString &video)
        {
            QSignalSpy finished(&sync, &PosterSync::syncFinished);
            sync.sync(video);
            // The "<timeout>" sentinel makes a hang fail every comparison instead of passing for
            // "no poster".
            if (!finished.wait(posterBoundMs))
                return QStringLiteral("<timeout>");
            // The first emission's first argument is the poster path.
            return finished.first().first().toString();
        }

        QJsonObject stateFile() const
        {
            QFile file(sync.stateFilePath());
            // A missing state file reads as an empty object, so the tests that need it absent
            // check QFile::exists instead.
            if (!file.open(QIODevice::ReadOnly))
                return {};
            return QJsonDocument::fromJson(file.readAll()).object();
        }

        QStringList posters() const
        {
            return QDir(sync.posterCacheDirectory()).entryList(QDir::Files, QDir::Name);
        }

        // This creates an empty file named like a poster from an earlier time, so that pruning
        // sees older posters; their content does not matter.
        void addOldPoster(qint64 milliseconds)
        {
            QFile file(sync.posterCacheDirectory() + QStringLiteral("/poster-") + QString::number(milliseconds)
                       + QStringLiteral(".png"));
            file.open(QIODevice::WriteOnly);
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(clips.isValid());
        QVERIFY(VideoFixtures::testPattern(clip(QStringLiteral("first.mp4")), 160, 90, 2.0));
        QVERIFY(VideoFixtures::testPattern(clip(QStringLiteral("second.mp4")), 96, 54, 2.0));
        // short.mp4 differs from the other clips in its last argument, and
        // tooShortVideoChangesNothing expects no poster from it.
        QVERIFY(VideoFixtures::testPattern(clip(QStringLiteral("short.mp4")), 64, 36, 0.5));
    }

    void firstSyncRemembersOriginalsAndShowsThePoster()
    {
        Fixture f;
        const QString poster = f.syncAndWait(clip(QStringLiteral("first.mp4")));
        QVERIFY(!poster.isEmpty());
        // The poster is named after the fake clock's time when the sync ran; the clock is not
        // advanced here, so now() still gives that same value.
        QCOMPARE(poster, f.sync.posterCacheDirectory() + QStringLiteral("/poster-")
                             + QString::number(f.clock.now().toMSecsSinceEpoch()) + QStringLiteral(".png"));
        QCOMPARE(QImage(poster).size(), QSize(160, 90)); // full size, no limit

        const QJsonObject state = f.stateFile();
        // Exactly one entry per display, keyed by the bare display key because these displays have
        // no places.
        QCOMPARE(state.size(), 2);
        QCOMPARE(state.value(QStringLiteral("101")).toString(), f.pictureA);
        QCOMPARE(state.value(QStringLiteral("202")).toString(), f.pictureB);
        // Both displays are given the same poster file.
        QCOMPARE(f.pictures.pictures.value(QStringLiteral("101")), poster);
        QCOMPARE(f.pictures.pictures.value(QStringLiteral("202")), poster);
    }

    void laterSyncsKeepTheOriginalsAndPrunePosters()
    {
        Fixture f;
        const QString first = f.syncAndWait(clip(QStringLiteral("first.mp4")));
        // The raw bytes are kept so that the second sync is checked to leave the state file byte
        // for byte unchanged.
        const QByteArray stateAfterFirst = [&] {
            QFile file(f.sync.stateFilePath());
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        // Older posters from earlier runs.
        f.addOldPoster(1000000000001);
        f.addOldPoster(1000000000002);
        f.addOldPoster(1000000000003);

        // Advancing the clock gives the second poster a name different from the first.
        f.clock.advance(5);
        const QString second = f.syncAndWait(clip(QStringLiteral("second.mp4")));
        QVERIFY(!second.isEmpty() && second != first);
        QFile state(f.sync.stateFilePath());
        QVERIFY(state.open(QIODevice::ReadOnly));
        QCOMPARE(state.readAll(), stateAfterFirst);
        QCOMPARE(f.pictures.pictures.value(QStringLiteral("101")), second);

        const QStringList posters = f.posters();
        // Five posters exist before pruning (three old ones, first and second). At most three may
        // remain: second, first and at most one of the older ones. The oldest, 1000000000001, must
        // be among those removed.
        QVERIFY2(posters.size() <= 3, qPrintable(posters.join(u',')));
        QVERIFY(posters.contains(QFileInfo(second).fileName()));
        QVERIFY(posters.contains(QFileInfo(first).fileName()));
        QVERIFY(!posters.contains(QStringLiteral("poster-1000000000001.png")));
    }

    void tooShortVideoChangesNothing()
    {
        Fixture f;
        // The recorder is created before the sync so that it sees the failure message.
        TraceRecorder trace;
        QCOMPARE(f.syncAndWait(clip(QStringLiteral("short.mp4"))), QString());
        QVERIFY(trace.contains(QStringLiteral("poster generation failed for short.mp4")));
        QCOMPARE(f.pictures.pictures.value(QStringLiteral("101")), f.pictureA);
        // No set was even attempted, and neither a state file nor a poster was left behind.
        QVERIFY(f.pictures.calls.isEmpty());
        QVERIFY(!QFile::exists(f.sync.stateFilePath()));
        QVERIFY(f.posters().isEmpty());
    }

    void displayAlreadyShowingAPosterIsNotRecorded()
    {
        Fixture f;
        // This file lies in the poster cache and is named like a poster. A display showing it
        // counts as already showing a poster, so its picture is not an original worth recording.
        const QString leftover = f.sync.posterCacheDirectory() + QStringLiteral("/poster-1000000000000.png");
        QFile(leftover).open(QIODevice::WriteOnly);
        f.pictures.pictures.insert(QStringLiteral("101"), leftover);
        f.syncAndWait(clip(QStringLiteral("first.mp4")));
        const QJsonObject state = f.stateFile();
        QVERIFY(!state.contains(QStringLiteral("101")));
        QCOMPARE(state.value(QStringLiteral("202")).toString(), f.pictureB);
    }

    void displayPluggedLaterIsAddedOnce()
    {
        Fixture f;
        f.syncAndWait(clip(QStringLiteral("first.mp4")));
        const QString pictureC = f.paths.homeDir() + QStringLiteral("/Pictures/c.jpg");
        // Plugging in a third display after the first sync means the second sync must add only key
        // 303. It must keep 101's recorded original rather than overwrite it with the poster it
        // now shows.
        f.displays.plug(FakeDisplays::make(QStringLiteral("303"), QRect(0, 1080, 800, 600)));
        f.pictures.pictures.insert(QStringLiteral("303"), pictureC);
        f.clock.advance(1);
        f.syncAndWait(clip(QStringLiteral("second.mp4")));
        const QJsonObject state = f.stateFile();
        // The three entries are the two first originals plus the new display.
        QCOMPARE(state.size(), 3);
        QCOMPARE(state.value(QStringLiteral("101")).toString(), f.pictureA);
        QCOMPARE(state.value(QStringLiteral("303")).toString(), pictureC);
    }

    void failedSetIsTracedOthersStillSetAndNothingPruned()
    {
        Fixture f;
        for (qint64 ms : {1000000000001, 1000000000002, 1000000000003})
            f.addOldPoster(ms);
        // The fake refuses every set for display 101.
        f.pictures.failing.insert(QStringLiteral("101"));
        TraceRecorder trace;
        const QString poster = f.syncAndWait(clip(QStringLiteral("first.mp4")));
        QVERIFY(trace.contains(QStringLiteral("setDesktopImageURL failed: display 101 refused")));
        QCOMPARE(f.pictures.pictures.value(QStringLiteral("202")), poster);
        // Four files are left: the three old posters plus the new one. No pruning happens when any
        // set fails.
        QCOMPARE(f.posters().size(), 4);
    }

    void corruptStateCountsAsEmpty()
    {
        Fixture f;
        QDir().mkpath(f.paths.appDataDir());
        QFile file(f.sync.stateFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // This is truncated JSON that cannot be parsed.
        file.write("{\"101\": 7");
        file.close();
        // Unparsable state counts as empty, so the next sync writes a fresh record of the
        // originals.
        QVERIFY(f.sync.loadState().isEmpty());
        f.syncAndWait(clip(QStringLiteral("first.mp4")));
        QCOMPARE(f.stateFile().value(QStringLiteral("101")).toString(), f.pictureA);
    }

    void restorePutsOriginalsBackOnce()
    {
        Fixture f;
        f.syncAndWait(clip(QStringLiteral("first.mp4")));
        // This returns true when something was put back. The second call returns false because the
        // first call removed the state file.
        QVERIFY(f.sync.restoreOriginals());
        QCOMPARE(f.pictures.pictures.value(QStringLiteral("101")), f.pictureA);
        QCOMPARE(f.pictures.pictures.value(QStringLiteral("202")), f.pictureB);
        QVERIFY(!QFile::exists(f.sync.stateFilePath()));
        QVERIFY(!f.sync.restoreOriginals());
    }

    void restoreSkipsWhatCannotBePutBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("fileExists");
        // The two rows are a key for a display that is not connected, and an original that no
        // longer exists as a file.
        QTest::newRow("display not connected") << QStringLiteral("999") << true;
        QTest::newRow("original deleted since") << QStringLiteral("101") << false;
    }
    void restoreSkipsWhatCannotBePutBack()
    {
        QFETCH(QString, key);
        QFETCH(bool, fileExists);
        Fixture f;
        // gone.jpg is never created.
        const QString original = fileExists ? f.pictureA : f.paths.homeDir() + QStringLiteral("/gone.jpg");
        f.sync.saveState({{key, original}});
        // Nothing can be restored, so the result is false and no set is attempted. The state file
        // is still removed rather than kept for another try.
        QVERIFY(!f.sync.restoreOriginals());
        QVERIFY(f.pictures.calls.isEmpty());
        QVERIFY(!QFile::exists(f.sync.stateFilePath()));
    }

    // A display with several places (workspaces, a dark picture): each
    // keeps its own original, a place that appears later is added, and the
    // restore gives every place its own picture back.
    void eachPlaceOfADisplayKeepsItsOwnOriginal()
    {
        Fixture f;
        const QString pictureC = f.paths.homeDir() + QStringLiteral("/Pictures/c.jpg");
        QFile::copy(f.pictureA, pictureC);
        const QString leftover = f.sync.posterCacheDirectory() + QStringLiteral("/poster-1000000000000.png");
        QFile(leftover).open(QIODevice::WriteOnly);
        // The places map a display key to a place→picture set; in the state file each place
        // becomes "key:place", for example "101:/ws0".
        f.pictures.places.insert(QStringLiteral("101"), {{QStringLiteral("/ws0"), f.pictureA},
                                                         {QStringLiteral("/ws1"), f.pictureB},
                                                         {QStringLiteral("/ws2"), leftover}});
        const QString poster = f.syncAndWait(clip(QStringLiteral("first.mp4")));
        QJsonObject state = f.stateFile();
        QCOMPARE(state.value(QStringLiteral("101:/ws0")).toString(), f.pictureA);
        QCOMPARE(state.value(QStringLiteral("101:/ws1")).toString(), f.pictureB);
        QVERIFY(!state.contains(QStringLiteral("101:/ws2"))); // already a poster: no original
        QCOMPARE(state.value(QStringLiteral("202")).toString(), f.pictureB);
        // Each place of display 101 with an original is given the poster.
        QCOMPARE(f.pictures.places.value(QStringLiteral("101")).value(QStringLiteral("/ws1")), poster);

        // A workspace added later is remembered before its first replacement.
        f.pictures.places[QStringLiteral("101")].insert(QStringLiteral("/ws3"), pictureC);
        f.clock.advance(1);
        f.syncAndWait(clip(QStringLiteral("second.mp4")));
        state = f.stateFile();
        QCOMPARE(state.value(QStringLiteral("101:/ws3")).toString(), pictureC);
        QCOMPARE(state.value(QStringLiteral("101:/ws0")).toString(), f.pictureA);

        QStringList restored;
        // restored gets one entry per display, not per place. It holds 101 and 202 here, although
        // 101 had three places restored.
        QVERIFY(f.sync.restoreOriginals(&restored));
        const DesktopPicture::PictureSet back = f.pictures.places.value(QStringLiteral("101"));
        QCOMPARE(back.value(QStringLiteral("/ws0")), f.pictureA);
        QCOMPARE(back.value(QStringLiteral("/ws1")), f.pictureB);
        QCOMPARE(back.value(QStringLiteral("/ws3")), pictureC);
        QCOMPARE(f.pictures.pictures.value(QStringLiteral("202")), f.pictureB);
        QCOMPARE(restored.size(), 2);
    }

    // A desktop set to no picture at all (a plain colour) gets that back.
    void noPictureIsRememberedAsSuch()
    {
        Fixture f;
        // A place with an empty name and an empty picture stands for a desktop with no picture.
        f.pictures.places.insert(QStringLiteral("101"), {{QString(), QString()}});
        f.syncAndWait(clip(QStringLiteral("first.mp4")));
        QVERIFY(f.stateFile().contains(QStringLiteral("101")));
        // The empty original is stored as an empty string, not left out.
        QCOMPARE(f.stateFile().value(QStringLiteral("101")).toString(), QString());
        QVERIFY(f.sync.restoreOriginals());
        // The "unset" default tells a missing place apart from a place restored to no picture.
        QCOMPARE(f.pictures.places.value(QStringLiteral("101")).value(QString(), QStringLiteral("unset")), QString());
    }

    void failedRestoreIsTracedAndForgotten()
    {
        Fixture f;
        f.sync.saveState({{QStringLiteral("101"), f.pictureA}});
        f.pictures.failing.insert(QStringLiteral("101"));
        TraceRecorder trace;
        // A refused restore makes restoreOriginals return false. It traces the failure with a
        // "restore" prefix and still deletes the state file.
        QVERIFY(!f.sync.restoreOriginals());
        QVERIFY(trace.contains(QStringLiteral("restore setDesktopImageURL failed: display 101 refused")));
        QVERIFY(!QFile::exists(f.sync.stateFilePath()));
    }
};

QTEST_GUILESS_MAIN(TestPosterSync)
#include "tst_poster_sync.moc"
