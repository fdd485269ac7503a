/*
 * Tests HEVCTranscoder and HEVCCache against files made once in a temporary folder: a 64x36
 * one-second test pattern, a red and blue clip rotated 90 degrees, and a text file named like a
 * video. Transcode tests check codec, tag, duration and rotation of the output, and that a stopped
 * transcode leaves no file. Cache tests drive ensureHEVC with an Outcome recording its completion,
 * and use TraceRecorder and the cache folder listing to check entry names built from source name
 * and modification second, immediate versus later answers, and that failures, cancels and leftover
 * partial files leave no entry.
 */
#include "fakes/FakePaths.h"
#include "fakes/TraceRecorder.h"
#include "fakes/VideoFixtures.h"
#include "media/HEVCTranscoder.h"
#include "media/VideoFrames.h"
#include "playback/HEVCCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace orvella;

namespace {

// Collects what one request handed to its completion, and on which thread.
struct Outcome
{
    // Counting calls lets a test tell an answer given inside ensureHEVC from one given later, and
    // catch a second call.
    int calls = 0;
    std::optional<QString> path;
    bool onMainThread = false;

    HEVCCache::Completion completion()
    {
        // The lambda captures this, so the Outcome must outlive the request; each test keeps it on
        // the stack until the completion has run.
        return [this](std::optional<QString> result) {
            ++calls;
            path = std::move(result);
            // A completion run on a worker thread is recorded as false here.
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    }
};

// Generous: x265 on a busy 2-core machine.
constexpr int exportBoundMs = 180000;

// Whole seconds since the epoch, the form entry names embed; a time 12.9 seconds after the epoch
// gives 12.
qint64 mtime(const QString &path)
{
    return QFileInfo(path).lastModified().toSecsSinceEpoch();
}

} // namespace

class TestHEVCCache : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole test case, so fixtures from initTestCase and files from earlier
    // tests are still there for later ones.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    QStringList cacheFiles(const HEVCCache &cache) const
    {
        // Hidden files are listed too, so a dot-named staging file would show up; sorting by name
        // keeps list comparisons stable.
        return QDir(cache.cacheDirectory()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The space in the name is what entryName turns into an underscore in missThenHit.
        QVERIFY(VideoFixtures::testPattern(path(QStringLiteral("Ocean Waves.mp4")), 64, 36, 1.0));
        // Stored 64x32 with red left and blue right, shown turned 90 degrees, so upright it is
        // 32x64.
        QVERIFY(VideoFixtures::rotatedHalves(path(QStringLiteral("rotated.mp4")), QStringLiteral("red"),
                                             QStringLiteral("blue"), 90));
        QFile text(path(QStringLiteral("notes.mp4")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        // Text under an .mp4 name: it exists and opens, so it fails only when an export reads it.
        text.write("these are notes, not a video\n");
    }

    void transcodeMakesAnHvc1QuickTimeMovie()
    {
        const QString out = path(QStringLiteral("out.mov"));
        // Never set, so nothing asks this transcode to stop.
        const std::atomic<bool> cancelled{false};
        const auto result = HEVCTranscoder::transcode(path(QStringLiteral("Ocean Waves.mp4")), out, cancelled);
        QVERIFY2(result.completed, qPrintable(result.error));
        QCOMPARE(VideoFixtures::probe(out, QStringLiteral("codec_name")), QStringLiteral("hevc"));
        QCOMPARE(VideoFixtures::probe(out, QStringLiteral("codec_tag_string")), QStringLiteral("hvc1"));
        const auto seconds = VideoFrames::duration(out);
        // The one-second source must keep its length within 0.15 seconds.
        QVERIFY(seconds && qAbs(*seconds - 1.0) < 0.15);
    }

    void transcodeKeepsTheRotation()
    {
        const QString out = path(QStringLiteral("rotated.mov"));
        const std::atomic<bool> cancelled{false};
        QVERIFY(HEVCTranscoder::transcode(path(QStringLiteral("rotated.mp4")), out, cancelled).completed);
        const auto image = VideoFrames::frameAt(out, 0.5);
        QVERIFY(image);
        // A frame read upright from a 64x32 clip turned 90 degrees is 32 wide and 64 tall, so this
        // size shows the rotation survived the transcode.
        QCOMPARE(image->size(), QSize(32, 64));
    }

    void interruptedTranscodeLeavesNothing()
    {
        const QString out = path(QStringLiteral("interrupted.mov"));
        const std::atomic<bool> cancelled{false};
        // The callback returns true only while fewer than three frames are done, so the transcode
        // stops early and must report cancelled, not completed, with no output file left.
        const auto result = HEVCTranscoder::transcode(path(QStringLiteral("Ocean Waves.mp4")), out, cancelled,
                                                      [](qint64 frames) { return frames < 3; });
        QVERIFY(!result.completed);
        QVERIFY(result.cancelled);
        QVERIFY(!QFile::exists(out));
    }

    void missThenHit()
    {
        FakePaths paths;
        HEVCCache cache(paths);
        TraceRecorder trace;
        const QString source = path(QStringLiteral("Ocean Waves.mp4"));
        // The expected entry: the source name with spaces turned to underscores, a dash, the
        // modification second and .mov, inside cacheDirectory.
        const QString expected = cache.cacheDirectory() + QStringLiteral("/Ocean_Waves.mp4-")
            + QString::number(mtime(source)) + QStringLiteral(".mov");

        Outcome first;
        cache.ensureHEVC(source, first.completion());
        QVERIFY(trace.contains(QStringLiteral("HEVC cache miss, starting export for Ocean Waves.mp4")));
        QCOMPARE(first.calls, 0); // an export never answers synchronously
        // QTRY keeps the event loop turning, which lets the completion be delivered on the main
        // thread.
        QTRY_COMPARE_WITH_TIMEOUT(first.calls, 1, exportBoundMs);
        QCOMPARE(first.path.value_or(QString()), expected);
        QVERIFY(first.onMainThread);
        QVERIFY(trace.contains(QStringLiteral("HEVC export finished for Ocean Waves.mp4, status=3")));
        QCOMPARE(VideoFixtures::probe(expected, QStringLiteral("codec_tag_string")), QStringLiteral("hvc1"));
        // Exactly one file, so no staging file remains beside the finished entry.
        QCOMPARE(cacheFiles(cache), QStringList{QFileInfo(expected).fileName()});
        // Polled rather than compared at once, since the count may drop only after the completion
        // has run.
        QTRY_COMPARE(cache.activeExportCount(), 0);

        Outcome second;
        cache.ensureHEVC(source, second.completion());
        QCOMPARE(second.calls, 1); // a hit answers at once
        QCOMPARE(second.path.value_or(QString()), expected);
        QVERIFY(trace.contains(QStringLiteral("HEVC cache hit for Ocean Waves.mp4 -> ")
                               + QFileInfo(expected).fileName()));
        QCOMPARE(cache.activeExportCount(), 0);
    }

    void touchedSourceGetsASecondEntry()
    {
        FakePaths paths;
        HEVCCache cache(paths);
        const QString source = path(QStringLiteral("touched.mp4"));
        // A copy with its own name, so moving its time leaves the shared fixture untouched.
        QVERIFY(QFile::copy(path(QStringLiteral("Ocean Waves.mp4")), source));

        Outcome first;
        cache.ensureHEVC(source, first.completion());
        QTRY_COMPARE_WITH_TIMEOUT(first.calls, 1, exportBoundMs);
        QVERIFY(first.path);

        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Moving the modification time two minutes later changes the seconds in the entry name, so
        // the same path now misses.
        QVERIFY(file.setFileTime(QFileInfo(source).lastModified().addSecs(120), QFileDevice::FileModificationTime));
        file.close();

        Outcome second;
        cache.ensureHEVC(source, second.completion());
        QCOMPARE(second.calls, 0); // a miss
        QTRY_COMPARE_WITH_TIMEOUT(second.calls, 1, exportBoundMs);
        QVERIFY(second.path);
        QVERIFY(*second.path != *first.path);
        // The older entry stays: a new time adds an entry instead of replacing one.
        QVERIFY(QFile::exists(*first.path));
        QCOMPARE(cacheFiles(cache).size(), 2);
    }

    void entryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("spaces") << QStringLiteral("Ocean Waves.mp4") << QStringLiteral("Ocean_Waves.mp4-");
        // Only spaces change; dashes, brackets, plus signs and non-ASCII letters are kept.
        QTest::newRow("other characters kept") << QStringLiteral("a-b (c)+é.mov") << QStringLiteral("a-b_(c)+é.mov-");
    }
    void entryNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, prefix);
        const QString source = path(name);
        QFile file(source);
        // The file is created so it has a real modification time; a missing file gives 0, as the
        // next test shows.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(HEVCCache::entryName(source), prefix + QString::number(mtime(source)) + QStringLiteral(".mov"));
    }

    void unreadableSourceUsesTimeZero()
    {
        // With no file the time part is 0: gone away.mp4 becomes gone_away.mp4-0.mov.
        QCOMPARE(HEVCCache::entryName(path(QStringLiteral("gone away.mp4"))), QStringLiteral("gone_away.mp4-0.mov"));
    }

    void sourcesThatCannotBeExportedGiveNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("synchronous");
        // A missing file is answered inside ensureHEVC; a file that is not a video is answered
        // only once its export fails.
        QTest::newRow("missing") << QStringLiteral("gone away.mp4") << true;
        QTest::newRow("not a video") << QStringLiteral("notes.mp4") << false;
    }
    void sourcesThatCannotBeExportedGiveNothing()
    {
        QFETCH(QString, name);
        QFETCH(bool, synchronous);
        FakePaths paths;
        HEVCCache cache(paths);
        TraceRecorder trace;
        Outcome outcome;
        cache.ensureHEVC(path(name), outcome.completion());
        if (synchronous)
            QCOMPARE(outcome.calls, 1);
        // Passes at once in the synchronous case and waits for the failed export in the other.
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, exportBoundMs);
        QVERIFY(!outcome.path);
        // Neither case may leave a file, finished or staging.
        QVERIFY(cacheFiles(cache).isEmpty());
        QVERIFY(trace.contains(synchronous ? QStringLiteral("could not create HEVC export session for ") + name
                                           : QStringLiteral("HEVC export failed for ") + name));
    }

    void cancelledExportLeavesNoEntry()
    {
        FakePaths paths;
        HEVCCache cache(paths);
        Outcome outcome;
        cache.ensureHEVC(path(QStringLiteral("Ocean Waves.mp4")), outcome.completion());
        // Cancelled right after the request; the request must still be answered exactly once, with
        // no path and no file left.
        cache.cancelAll();
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, exportBoundMs);
        QVERIFY(!outcome.path);
        QVERIFY(cacheFiles(cache).isEmpty());
    }

    // Unfinished output from an earlier run never passes for an entry.
    void stagingLeftoverIsNotAHit()
    {
        FakePaths paths;
        const QString source = path(QStringLiteral("Ocean Waves.mp4"));
        const QString folder = paths.appDataDir() + QStringLiteral("/HEVCCache");
        QVERIFY(QDir().mkpath(folder));
        // Named as a hidden staging file for this same entry, so it sits where a real export's
        // unfinished output would.
        const QString leftover = folder + QStringLiteral("/.") + HEVCCache::entryName(source) + QStringLiteral(".1.partial");
        QFile file(leftover);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("half a movie");
        file.close();

        // The cache is built only after the leftover exists, so construction and the first request
        // both meet it.
        HEVCCache cache(paths);
        TraceRecorder trace;
        Outcome outcome;
        cache.ensureHEVC(source, outcome.completion());
        QVERIFY(trace.contains(QStringLiteral("HEVC cache miss")));
        // The leftover is already gone when ensureHEVC returns.
        QVERIFY(!QFile::exists(leftover));
        // The export is not needed here, so it is cancelled and the test waits only for the
        // answer, keeping the Outcome alive until then.
        cache.cancelAll();
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, exportBoundMs);
    }
};

// A QCoreApplication without a GUI supplies the event loop that delivers completions.
QTEST_GUILESS_MAIN(TestHEVCCache)
#include "tst_hevc_cache.moc"
