/*
 * Drives DisplayCopyCache through its public calls to check when a smaller H.264 copy of a video
 * is made for a display, and when the original keeps playing instead. The pure helpers copySize
 * and entryName are checked from data tables. The other tests build a Rig, which owns fake data
 * paths, the cache, and spies on its copyFinished and copyFailed signals. A typical scenario calls
 * fileToPlay, waits for isBusy to turn false, reads the copy path from copyFinished and then
 * inspects the cache folder. Fixtures are written once into a shared temporary directory, and
 * several tests copy them under new names before changing them.
 */
#include "fakes/FakePaths.h"
#include "fakes/TraceRecorder.h"
#include "fakes/VideoFixtures.h"
#include "media/VideoFrames.h"
#include "playback/DisplayCopyCache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orvella;

namespace {

// Generous: a real encode on a busy 2-core machine.
constexpr int copyBoundMs = 120000;

// Display size used by most scenarios. The 320x180 fixture is five times wider and taller, far
// above the 1.5 limit the copySizes rows pin down, so a copy is always asked for.
const QSize small(64, 36);

// Gives a file a known modification time so that names built from it are predictable. QVERIFY
// inside this void helper only returns from the helper: the test is marked failed, but the caller
// carries on.
void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

class TestDisplayCopyCache : public QObject
{
    Q_OBJECT

private:
    // Shared by every test in the class; the fixtures made in initTestCase stay here until the
    // test object is destroyed.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    // A cache in a fresh data folder; normal priority, so it never waits for a CPU that other work keeps busy.
    struct Rig
    {
        FakePaths paths;
        // Declared after paths so the cache is built from an already constructed FakePaths. The
        // spies come after it, so they connect to an existing cache and are destroyed before it.
        DisplayCopyCache cache{paths, QThread::NormalPriority};
        QSignalSpy finished{&cache, &DisplayCopyCache::copyFinished};
        QSignalSpy failed{&cache, &DisplayCopyCache::copyFailed};

        QStringList files() const
        {
            // Takes hidden files too and sorts by name, so a dot-prefixed staging file would be
            // seen and comparisons with fixed lists stay in a stable order.
            return QDir(cache.cacheDirectory()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        }
        // Asks once and waits until the worker has settled the request.
        QString makeCopy(const QString &source, const QSize &display)
        {
            // The count is taken before the request so that a copy finished by an earlier call on
            // the same Rig is not taken for this one.
            const int before = int(finished.size());
            cache.fileToPlay(source, display);
            // An empty result means the wait timed out or the request settled without exactly one
            // new copyFinished, for example after a copyFailed.
            if (!QTest::qWaitFor([&] { return !cache.isBusy(); }, copyBoundMs) || finished.size() != before + 1)
                return {};
            // copyFinished carries the source path at index 0 and the copy path at index 1.
            return finished.last().at(1).toString();
        }
    };

    // A fresh copy of a fixture under another name, so a test can change it.
    QString copyOf(const QString &fixture, const QString &name) const
    {
        const QString target = path(name);
        // QFile::copy will not overwrite an existing file, so any earlier copy is removed first.
        // An empty return value tells the caller the copy failed.
        QFile::remove(target);
        return QFile::copy(path(fixture), target) ? target : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The fixtures are a small 320x180 clip, the same clip tagged with a 90 degree rotation, a
        // larger long.mp4 that is cancelled while it encodes, and a text file with a video
        // extension that makes an encode fail.
        QVERIFY(VideoFixtures::testPattern(path(QStringLiteral("wide.mp4")), 320, 180, 1.0));
        QVERIFY(VideoFixtures::withRotation(path(QStringLiteral("wide.mp4")), path(QStringLiteral("upright.mp4")), 90));
        QVERIFY(VideoFixtures::testPattern(path(QStringLiteral("long.mp4")), 640, 360, 10.0, 30));
        QFile text(path(QStringLiteral("notes.mp4")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("these are notes, not a video\n");
    }

    void copySizes_data()
    {
        QTest::addColumn<QSize>("video");
        QTest::addColumn<QSize>("display");
        QTest::addColumn<QSize>("copy");
        // Each row gives the video size, the display size and the expected copy size; an empty
        // QSize means no copy. Here 3840x2160 has four times the pixels of 1920x1080, so a
        // display-sized copy is made.
        QTest::newRow("4K on 1080p") << QSize(3840, 2160) << QSize(1920, 1080) << QSize(1920, 1080);
        QTest::newRow("same size") << QSize(1920, 1080) << QSize(1920, 1080) << QSize();
        // 2160x1440 is 3,110,400 pixels, exactly 1.5 times the 2,073,600 of 1920x1080, and gets no
        // copy. 2400x1350 is only 1.25 times per side, but 1.5625 times in pixels, and does get
        // one.
        QTest::newRow("exactly 1.5 times") << QSize(2160, 1440) << QSize(1920, 1080) << QSize();
        QTest::newRow("just over 1.5 times") << QSize(2400, 1350) << QSize(1920, 1080) << QSize(1920, 1080);
        // Covering 2560x1080 at 16:9 needs 2560x1440, and the fill crops the extra height.
        // 4000x2250 scaled to cover 1366 wide gives a height of 768.375, which becomes the even
        // 768.
        QTest::newRow("wider display: covered, cropped by fill") << QSize(3840, 2160) << QSize(2560, 1080) << QSize(2560, 1440);
        QTest::newRow("odd scale rounds to even sides") << QSize(4000, 2250) << QSize(1366, 768) << QSize(1366, 768);
        // Covering 1920x1080 with a portrait video needs a width of 1920, so about 1920x3413. The
        // source has only about 1.27 times those pixels, so no copy.
        QTest::newRow("tall video needs most of its pixels") << QSize(2160, 3840) << QSize(1920, 1080) << QSize();
        QTest::newRow("no display") << QSize(3840, 2160) << QSize() << QSize();
        QTest::newRow("no video size") << QSize() << QSize(1920, 1080) << QSize();
    }
    void copySizes()
    {
        QFETCH(QSize, video);
        QFETCH(QSize, display);
        QFETCH(QSize, copy);
        QCOMPARE(DisplayCopyCache::copySize(video, display), copy);
    }

    void entryNames()
    {
        const QString source = copyOf(QStringLiteral("notes.mp4"), QStringLiteral("Ocean Waves.mp4"));
        // The time is 1700000000 seconds since the epoch and becomes the middle field of the name.
        // The space in the file name becomes an underscore, and the display size ends the name.
        const QDateTime time = QDateTime::fromSecsSinceEpoch(1700000000);
        setModified(source, time);
        QCOMPARE(DisplayCopyCache::entryName(source, QSize(1920, 1080)),
                 QStringLiteral("Ocean_Waves.mp4-1700000000-1920x1080.mp4"));
        // A file that does not exist puts 0 where the modification time goes.
        QCOMPARE(DisplayCopyCache::entryName(path(QStringLiteral("gone.mp4")), QSize(800, 600)),
                 QStringLiteral("gone.mp4-0-800x600.mp4"));
    }

    // The first play asks for a copy and plays the original; the copy is
    // H.264 at the display's size, written whole, and plays the next time.
    void copyIsMadeOnceAndPlaysNextTime()
    {
        Rig rig;
        TraceRecorder trace;
        const QString source = path(QStringLiteral("wide.mp4"));
        // The first request returns the source at once, while the encode starts in the background;
        // isBusy confirms that it started.
        QCOMPARE(rig.cache.fileToPlay(source, small), source);
        QVERIFY(rig.cache.isBusy());
        QVERIFY(QTest::qWaitFor([&] { return !rig.cache.isBusy(); }, copyBoundMs));
        QCOMPARE(rig.finished.size(), 1);
        QCOMPARE(rig.finished.first().at(0).toString(), source);
        const QString copy = rig.finished.first().at(1).toString();
        // The copy lands in cacheDirectory under exactly entryName(source, display), which lets a
        // later lookup find it by name.
        QCOMPARE(copy, rig.cache.cacheDirectory() + QLatin1Char('/') + DisplayCopyCache::entryName(source, small));
        QCOMPARE(VideoFixtures::probe(copy, QStringLiteral("codec_name")), QStringLiteral("h264"));
        QCOMPARE(VideoFrames::shownSize(copy), small);
        // The copy and the note of its source; no staging file stays behind.
        QCOMPARE(rig.files(), (QStringList{QFileInfo(copy).fileName(), QFileInfo(copy).fileName() + QStringLiteral(".source")}));
        QVERIFY(trace.contains(QStringLiteral("Display copy started for wide.mp4 at 64x36")));
        QVERIFY(trace.contains(QStringLiteral("Display copy finished for wide.mp4: ") + QFileInfo(copy).fileName()));

        // The copy now exists, so it is returned directly and no new work starts.
        QCOMPARE(rig.cache.fileToPlay(source, small), copy);
        QVERIFY(!rig.cache.isBusy());
        QVERIFY(trace.contains(QStringLiteral("Display copy plays for wide.mp4")));
        // A smaller display is served by the same copy.
        QCOMPARE(rig.cache.fileToPlay(source, QSize(32, 18)), copy);
        // A later cache (the next start) finds it too.
        DisplayCopyCache later(rig.paths, QThread::NormalPriority);
        QCOMPARE(later.fileToPlay(source, small), copy);
    }

    // Displays that start the same video in one go get one copy, covering the largest.
    void requestsOfOneTurnMakeOneCopy()
    {
        Rig rig;
        const QString source = path(QStringLiteral("wide.mp4"));
        // Three requests in one event-loop turn. The single copy must cover the widest request
        // (96) and the tallest (54), so it is 96x54 rather than any size that was asked for.
        rig.cache.fileToPlay(source, small);
        rig.cache.fileToPlay(source, QSize(96, 40));
        rig.cache.fileToPlay(source, QSize(80, 54));
        QVERIFY(QTest::qWaitFor([&] { return !rig.cache.isBusy(); }, copyBoundMs));
        QCOMPARE(rig.finished.size(), 1);
        const QString copy = rig.finished.first().at(1).toString();
        QVERIFY(copy.endsWith(QStringLiteral("-96x54.mp4")));
        QCOMPARE(VideoFrames::shownSize(copy), QSize(96, 54));
        // The 64x36 display is then served by the larger 96x54 copy.
        QCOMPARE(rig.cache.fileToPlay(source, small), copy);
    }

    void rotatedVideoIsCopiedUpright()
    {
        Rig rig;
        // The rotated fixture shows as 180x320, so a transposed 36x64 display is asked for. Both
        // the copy's shown size and a decoded frame must come out upright.
        const QString copy = rig.makeCopy(path(QStringLiteral("upright.mp4")), small.transposed());
        QVERIFY(!copy.isEmpty());
        QCOMPARE(VideoFrames::shownSize(copy), small.transposed());
        const auto frame = VideoFrames::frameAt(copy, 0.5);
        QVERIFY(frame);
        QCOMPARE(frame->size(), small.transposed());
    }

    void videoThatFitsIsNotCopied()
    {
        Rig rig;
        TraceRecorder trace;
        const QString source = path(QStringLiteral("wide.mp4"));
        // A 320x180 display equals the video's own size, so no copy is made. The cache still has
        // to look at the file, which is why the test waits for isBusy.
        QCOMPARE(rig.cache.fileToPlay(source, QSize(320, 180)), source);
        QVERIFY(QTest::qWaitFor([&] { return !rig.cache.isBusy(); }, copyBoundMs));
        QCOMPARE(rig.finished.size(), 0);
        QCOMPARE(rig.failed.size(), 0);
        QVERIFY(rig.files().isEmpty());
        QVERIFY(!trace.contains(QStringLiteral("Display copy started")));
        // Its size is known now: no second look.
        QCOMPARE(rig.cache.fileToPlay(source, QSize(320, 180)), source);
        // isBusy being false right after the call shows that the probed size was remembered.
        QVERIFY(!rig.cache.isBusy());
    }

    void failedCopyLeavesTheOriginalPlaying()
    {
        Rig rig;
        TraceRecorder trace;
        const QString source = path(QStringLiteral("notes.mp4"));
        // notes.mp4 holds text, so its encode fails, but the caller is still handed the source.
        QCOMPARE(rig.cache.fileToPlay(source, small), source);
        QVERIFY(QTest::qWaitFor([&] { return !rig.cache.isBusy(); }, copyBoundMs));
        QCOMPARE(rig.failed.size(), 1);
        QCOMPARE(rig.finished.size(), 0);
        QVERIFY(trace.contains(QStringLiteral("Display copy failed for notes.mp4: ")));
        QVERIFY(trace.lines.last().endsWith(QStringLiteral("; the original plays")));
        // No staging file and no source note survive the failure.
        QVERIFY(rig.files().isEmpty());
        // Not tried again in this run.
        QCOMPARE(rig.cache.fileToPlay(source, small), source);
        QVERIFY(!rig.cache.isBusy());
    }

    // A copy that would not play goes, with its note, and is not made again
    // in this run; anything else handed to discard() is left alone.
    void copyThatWouldNotPlayIsDiscarded()
    {
        Rig rig;
        TraceRecorder trace;
        const QString source = path(QStringLiteral("wide.mp4"));
        const QString copy = rig.makeCopy(source, small);
        QVERIFY(!copy.isEmpty());
        const QStringList kept = rig.files();

        const QString stray = rig.cache.cacheDirectory() + QStringLiteral("/notes.txt");
        QFile strayFile(stray);
        QVERIFY(strayFile.open(QIODevice::WriteOnly));
        strayFile.close();
        // discard returns false and removes nothing for the source video, for a foreign file in
        // the cache folder, and for a path that has a copy's file name but sits in another folder.
        QVERIFY(!rig.cache.discard(source));
        QVERIFY(!rig.cache.discard(stray));
        QVERIFY(!rig.cache.discard(path(QStringLiteral("elsewhere/") + QFileInfo(copy).fileName())));
        QVERIFY(QFile::exists(source));
        // notes.txt sorts by name ahead of the copy and its note.
        QCOMPARE(rig.files(), QStringList{QStringLiteral("notes.txt")} + kept);

        // Only the cache's own copy is accepted, and its .source note is removed with it.
        QVERIFY(rig.cache.discard(copy));
        QCOMPARE(rig.files(), QStringList{QStringLiteral("notes.txt")});
        QVERIFY(trace.contains(QStringLiteral("Display copy failed to play, removed: ") + QFileInfo(copy).fileName()));
        QCOMPARE(rig.cache.fileToPlay(source, small), source);
        // processEvents gives any queued request its chance to start; none does, and finished
        // still counts only the earlier copy.
        QCoreApplication::processEvents();
        QVERIFY(!rig.cache.isBusy());
        QCOMPARE(rig.finished.size(), 1);
    }

    void cancelledCopyLeavesNothing()
    {
        Rig rig;
        rig.cache.fileToPlay(path(QStringLiteral("long.mp4")), small);
        QCoreApplication::processEvents(); // the request of this turn starts
        // The processEvents call above let the request start encoding the long clip. cancelAll
        // stops it, and waitForCopies blocks until the worker is done, so no finished signal and
        // no partial file remain.
        rig.cache.cancelAll();
        rig.cache.waitForCopies();
        QVERIFY(QTest::qWaitFor([&] { return !rig.cache.isBusy(); }, copyBoundMs));
        QCOMPARE(rig.finished.size(), 0);
        QVERIFY(rig.files().isEmpty());
    }

    // A copy is only ever taken for the very file it was made from.
    void namesakeInAnotherFolderIsNotServed()
    {
        Rig rig;
        // Two files with the same name, contents and modification time give the same entryName, so
        // the name alone cannot tell them apart.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a")) && QDir(dir.path()).mkpath(QStringLiteral("b")));
        const QString first = copyOf(QStringLiteral("wide.mp4"), QStringLiteral("a/clip.mp4"));
        const QString second = copyOf(QStringLiteral("wide.mp4"), QStringLiteral("b/clip.mp4"));
        const QDateTime time = QDateTime::fromSecsSinceEpoch(1700000000);
        setModified(first, time);
        setModified(second, time);
        QVERIFY(!rig.makeCopy(first, small).isEmpty());
        // second is handed back as itself, even though a copy under the same entry name exists.
        QCOMPARE(rig.cache.fileToPlay(second, small), second);
    }

    void staleCopiesAreRemoved_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("source deleted") << QStringLiteral("delete");
        QTest::newRow("source changed") << QStringLiteral("touch");
        QTest::newRow("note of the source lost") << QStringLiteral("note");
    }
    void staleCopiesAreRemoved()
    {
        QFETCH(QString, change);
        Rig rig;
        const QString source = copyOf(QStringLiteral("wide.mp4"), QStringLiteral("changing.mp4"));
        const QString kept = path(QStringLiteral("wide.mp4"));
        // One copy is made from the source that is about to change, and one from the untouched
        // wide.mp4, which must survive the cleanup.
        const QString copy = rig.makeCopy(source, small);
        const QString other = rig.makeCopy(kept, small);
        QVERIFY(!copy.isEmpty() && !other.isEmpty());
        const QString folder = rig.cache.cacheDirectory();
        // Leftovers of a killed process, and a file that is not ours.
        for (const QString &name : {QStringLiteral(".x.mp4-1-2x2.mp4.123.partial"), QStringLiteral("orphan.mp4-1-2x2.mp4.source"),
                                    QStringLiteral("readme.txt")}) {
            // Empty files: the dot-prefixed .partial name stands for a staging file, the .source
            // name for a note whose copy is missing, and readme.txt for a file the cache did not
            // make.
            QFile file(folder + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        // Each row makes the changing copy stale in its own way: its source removed, its
        // modification time moved 60 seconds later, or its .source note deleted.
        if (change == QLatin1String("delete"))
            QVERIFY(QFile::remove(source));
        else if (change == QLatin1String("touch"))
            setModified(source, QFileInfo(source).lastModified().addSecs(60));
        else
            QVERIFY(QFile::remove(copy + QStringLiteral(".source")));

        // The next start cleans up before its first lookup.
        DisplayCopyCache next(rig.paths, QThread::NormalPriority);
        QCOMPARE(next.fileToPlay(kept, small), other);
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // Only readme.txt, which does not follow the cache's naming, and the valid copy with its
        // note remain. The partial leftover and the orphan note are removed as well.
        QCOMPARE(left, (QStringList{QStringLiteral("readme.txt"), QFileInfo(other).fileName(),
                                    QFileInfo(other).fileName() + QStringLiteral(".source")}));
    }
};

QTEST_GUILESS_MAIN(TestDisplayCopyCache)
#include "tst_display_copy_cache.moc"
