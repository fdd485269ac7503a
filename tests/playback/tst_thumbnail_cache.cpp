/*
 * Checks ThumbnailCache: its cache key and file path, the time a still is taken from, a job queue
 * that runs at most four jobs at once, still generation, loading a video's duration, and whether
 * VideoFrames::thumbnailAt agrees with frameAt. The clips are generated with ffmpeg's lavfi
 * source. One kind shows a single colour with lime only in a window around the chosen time; the
 * other is a grey ramp whose level tells which frame is shown. Generation and duration loading are
 * asynchronous: their callbacks must run on the main thread, and the tests poll a counter until
 * they do. The queue test frees places by calling finishJob by hand, while generation jobs free
 * their own place, even when they fail.
 */
#include "fakes/FakePaths.h"
#include "fakes/TraceRecorder.h"
#include "fakes/VideoFixtures.h"
#include "media/VideoFrames.h"
#include "playback/ThumbnailCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// Lets std::optional<double> be used in QTest data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(std::optional<double>)

using namespace orvella;

namespace {

// What one generation handed to its completion, and on which thread.
struct Outcome
{
    int calls = 0;
    std::optional<QImage> image;
    bool onMainThread = false;

    // The lambda captures this, so the Outcome must outlive its generation. Each call is counted,
    // keeps the image, and records whether it ran on the application's thread.
    ThumbnailCache::ImageCompletion completion()
    {
        return [this](std::optional<QImage> result) {
            ++calls;
            image = std::move(result);
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    }
};

// Generous: decoding on a busy 2-core machine.
constexpr int generationBoundMs = 60000;

// A clip of one colour that shows lime only between `limeFrom` and `limeTo`
// seconds, 10 frames a second, with pictures that refer to each other both ways.
bool limeWindowClip(const QString &path, double seconds, double limeFrom, double limeTo)
{
    // A 640x360 clip at 10 frames a second, encoded with libx264. drawbox fills the whole frame
    // with lime only while t is between limeFrom and limeTo.
    return VideoFixtures::ffmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("color=c=red:size=640x360:rate=10:duration=%1,"
                        "drawbox=x=0:y=0:w=iw:h=ih:color=lime:t=fill:enable='between(t,%2,%3)'")
             .arg(seconds)
             .arg(limeFrom)
             .arg(limeTo),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")},
        path);
}

bool isLime(const QImage &image)
{
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    // Only the centre pixel is checked, with wide margins, because YUV and JPEG conversion shift
    // exact colours.
    return centre.green() > 180 && centre.red() < 80 && centre.blue() < 80;
}

// A clip whose frame n has the grey level 7n (mod 256), with B-frames, so a
// still tells which frame it came from.
bool countingClip(const QString &path)
{
    // 128x72 at 25 frames a second. -bf 3 allows up to three B-frames in a row, so decode order
    // differs from display order, and a seek that lands on the wrong frame shows a different grey.
    return VideoFixtures::ffmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("color=c=black:size=128x72:rate=25:duration=4,format=gray,geq=lum='mod(N*7,256)',format=yuv420p"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
         QStringLiteral("-bf"), QStringLiteral("3"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")},
        path);
}

int grey(const QImage &image)
{
    return qGray(image.pixel(image.width() / 2, image.height() / 2));
}

} // namespace

class TestThumbnailCache : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString tenSeconds;
    QString oneSecond;
    QString counting;
    QString path(const QString &name) const { return dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        tenSeconds = path(QStringLiteral("ten seconds.mp4"));
        oneSecond = path(QStringLiteral("one second.mp4"));
        counting = path(QStringLiteral("counting.mp4"));
        // Lime only around the frame each rule picks: 1.0 s of 10 s, 0.5 s of 1 s.
        QVERIFY(limeWindowClip(tenSeconds, 10, 0.8, 1.25));
        QVERIFY(limeWindowClip(oneSecond, 1, 0.3, 0.75));
        QVERIFY(countingClip(counting));
    }

    void cacheKeyIsTheNameWithUnderscoresAndTheWholeSecond_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("key");
        // Each space becomes an underscore, one for one, and the key ends with the modification
        // time in whole seconds: 1700000000750 ms becomes 1700000000.
        QTest::newRow("a space") << "My Clip.mov" << true << "My_Clip.mov-1700000000";
        QTest::newRow("every space") << "a b  c.mp4" << true << "a_b__c.mp4-1700000000";
        QTest::newRow("no space") << "plain.m4v" << true << "plain.m4v-1700000000";
        // A file that does not exist gives 0 for the time.
        QTest::newRow("attributes unreadable") << "gone clip.mp4" << false << "gone_clip.mp4-0";
    }
    void cacheKeyIsTheNameWithUnderscoresAndTheWholeSecond()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QFETCH(QString, key);
        const QString video = path(QStringLiteral("keys/") + name);
        // mkpath does no harm when several rows run it.
        QDir().mkpath(path(QStringLiteral("keys")));
        if (exists) {
            QFile file(video);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The fraction of a second is dropped.
            QVERIFY(file.setFileTime(QDateTime::fromMSecsSinceEpoch(1700000000750LL, Qt::UTC),
                                     QFileDevice::FileModificationTime));
        }
        QCOMPARE(ThumbnailCache::cacheKey(video), key);

        FakePaths paths;
        ThumbnailCache cache(paths);
        // The still sits under appDataDir/ThumbnailCache as the key plus .jpg, and building the
        // cache creates that folder.
        QCOMPARE(cache.cacheFilePath(video), paths.appDataDir() + QStringLiteral("/ThumbnailCache/") + key + QStringLiteral(".jpg"));
        QVERIFY(QFileInfo(cache.cacheDirectory()).isDir());
    }

    void frameTimeIsHalfTheDurationAtMostOneSecond_data()
    {
        QTest::addColumn<std::optional<double>>("duration");
        QTest::addColumn<double>("seconds");
        // Half the duration, capped at 1 s: 1.5 s gives 0.75 and 10 s gives 1.0. Both zero and an
        // unknown duration give 0.
        QTest::newRow("10 s") << std::optional<double>(10.0) << 1.0;
        QTest::newRow("2 s") << std::optional<double>(2.0) << 1.0;
        QTest::newRow("1.5 s") << std::optional<double>(1.5) << 0.75;
        QTest::newRow("1 s") << std::optional<double>(1.0) << 0.5;
        QTest::newRow("0 s") << std::optional<double>(0.0) << 0.0;
        QTest::newRow("unknown") << std::optional<double>() << 0.0;
    }
    void frameTimeIsHalfTheDurationAtMostOneSecond()
    {
        QFETCH(std::optional<double>, duration);
        QFETCH(double, seconds);
        QCOMPARE(ThumbnailCache::frameTime(duration), seconds);
    }

    void fourJobsRunAtOnceAndTheRestWaitInArrivalOrder()
    {
        FakePaths paths;
        ThumbnailCache cache(paths);
        QList<int> started;
        // Each job records its index when it starts. Only four start during these calls; the other
        // six wait.
        for (int i = 0; i < 10; ++i)
            cache.enqueue([&started, i] { started.append(i); });
        QCOMPARE(started, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(cache.activeJobCount(), 4);
        QCOMPARE(cache.pendingJobCount(), 6);

        // Each finishJob frees one place and immediately starts the oldest waiting job.
        cache.finishJob();
        QCOMPARE(started, (QList<int>{0, 1, 2, 3, 4}));
        cache.finishJob();
        cache.finishJob();
        QCOMPARE(started, (QList<int>{0, 1, 2, 3, 4, 5, 6}));
        QCOMPARE(cache.activeJobCount(), 4);

        // Once the queue is empty, finishing only frees places.
        for (int i = 0; i < 3; ++i)
            cache.finishJob();
        // Three more finishJob calls started jobs 7 to 9, leaving four active and none waiting.
        QCOMPARE(started.size(), 10);
        for (int i = 0; i < 4; ++i)
            cache.finishJob();
        QCOMPARE(cache.activeJobCount(), 0);
        // With a place free, the new job runs inside enqueue itself.
        cache.enqueue([&started] { started.append(10); });
        QCOMPARE(started.last(), 10);
        QCOMPARE(cache.activeJobCount(), 1);
    }

    void theStillComesFromTheFrameTheRulePicks_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::newRow("10 s clip: at 1.0 s") << QStringLiteral("ten seconds.mp4");
        QTest::newRow("1 s clip: at 0.5 s") << QStringLiteral("one second.mp4");
    }
    void theStillComesFromTheFrameTheRulePicks()
    {
        QFETCH(QString, clip);
        FakePaths paths;
        ThumbnailCache cache(paths);
        const QString video = path(clip);
        const QString file = cache.cacheFilePath(video);
        Outcome outcome;
        // generateThumbnail runs inside the job and frees its place when it is done. The checked
        // size of 320x180 shows the 640x360 clip keeps its aspect ratio.
        cache.enqueue([&] { cache.generateThumbnail(video, file, ThumbnailCache::libraryWidth, outcome.completion()); });
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, generationBoundMs);
        QVERIFY(outcome.onMainThread);
        QVERIFY(outcome.image);
        QCOMPARE(outcome.image->size(), QSize(320, 180));
        QVERIFY2(isLime(*outcome.image), "the still is not the frame at the chosen time");

        // Written as a JPEG of the same still, with nothing else left in the folder.
        QImageReader reader(file);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage stored = reader.read();
        QCOMPARE(stored.size(), QSize(320, 180));
        QVERIFY(isLime(stored));
        QCOMPARE(QDir(cache.cacheDirectory()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(file).fileName()});

        // The job is over and its completion came once.
        cache.waitForWork();
        QCoreApplication::processEvents();
        QCOMPARE(outcome.calls, 1);
        QCOMPARE(cache.activeJobCount(), 0);
    }

    void aVideoThatCannotBeReadGivesATraceNoImageAndNoFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not a video") << QByteArray("this is not a movie");
        QTest::newRow("empty") << QByteArray();
    }
    void aVideoThatCannotBeReadGivesATraceNoImageAndNoFile()
    {
        QFETCH(QByteArray, content);
        TraceRecorder traces;
        FakePaths paths;
        ThumbnailCache cache(paths);
        const QString video = path(QStringLiteral("broken clip.mp4"));
        QFile broken(video);
        // Truncate matters because both rows write the same file; without it, the empty row would
        // still hold the bytes left by the row before.
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write(content);
        broken.close();

        const QString file = cache.cacheFilePath(video);
        Outcome outcome;
        cache.enqueue([&] { cache.generateThumbnail(video, file, ThumbnailCache::libraryWidth, outcome.completion()); });
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, generationBoundMs);
        QVERIFY(outcome.onMainThread);
        QVERIFY(!outcome.image);
        QVERIFY(!QFile::exists(file));
        // Exactly one trace line, naming the file, followed by a reason that is not empty.
        QCOMPARE(traces.lines.size(), 1);
        QVERIFY2(traces.lines.first().startsWith(QStringLiteral("thumbnail generation failed for broken clip.mp4: ")),
                 qPrintable(traces.lines.first()));
        QVERIFY(traces.lines.first().size() > QStringLiteral("thumbnail generation failed for broken clip.mp4: ").size());
    }

    void aFailedGenerationStillStartsTheNextJob()
    {
        FakePaths paths;
        ThumbnailCache cache(paths);
        const QString missing = path(QStringLiteral("missing.mp4"));
        // The six Outcomes are created up front and the list never grows, so the references the
        // jobs capture stay valid. Four jobs start and two wait; the waiting two can only run if
        // each failed job frees its place.
        QList<Outcome> outcomes(6);
        for (Outcome &outcome : outcomes) {
            cache.enqueue([&cache, &outcome, missing] {
                cache.generateThumbnail(missing, missing + QStringLiteral(".jpg"), 320, outcome.completion());
            });
        }
        cache.waitForWork();
        QCOMPARE(cache.activeJobCount(), 0);
        QCOMPARE(cache.pendingJobCount(), 0);
        QCoreApplication::processEvents();
        // Every job, including the two that waited, handed its completion exactly one result.
        for (const Outcome &outcome : std::as_const(outcomes))
            QCOMPARE(outcome.calls, 1);
    }

    void theDurationComesFromTheContainer_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<std::optional<double>>("seconds");
        QTest::newRow("10 s") << QStringLiteral("ten seconds.mp4") << std::optional<double>(10.0);
        QTest::newRow("1 s") << QStringLiteral("one second.mp4") << std::optional<double>(1.0);
        // A missing file gives no duration.
        QTest::newRow("missing") << QStringLiteral("nothing here.mp4") << std::optional<double>();
    }
    void theDurationComesFromTheContainer()
    {
        QFETCH(QString, clip);
        QFETCH(std::optional<double>, seconds);
        FakePaths paths;
        ThumbnailCache cache(paths);
        int calls = 0;
        bool onMainThread = false;
        std::optional<double> result;
        // The callback copies out the value and notes its thread; the result is polled for because
        // loading is asynchronous.
        cache.loadDuration(path(clip), [&](std::optional<double> value) {
            ++calls;
            result = value;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, generationBoundMs);
        QVERIFY(onMainThread);
        QCOMPARE(result.has_value(), seconds.has_value());
        if (seconds)
            QVERIFY(qAbs(*result - *seconds) < 0.05);
        // The same answer as reading the whole stream information.
        if (seconds)
            QCOMPARE(*result, *VideoFrames::duration(path(clip)));
    }

    // The cheaper read for thumbnails must still land on the frame the full read shows.
    void theThumbnailReadShowsTheSameFrameAsTheFullRead_data()
    {
        QTest::addColumn<double>("seconds");
        // At 1.04 s the clip shows frame 26, grey 182. Neighbouring frames differ by 7, so the
        // tolerance of 3 still tells frames apart while allowing for scaling and compression.
        for (double seconds : {0.0, 0.5, 1.0, 1.04, 2.3, 3.9})
            QTest::newRow(qPrintable(QString::number(seconds))) << seconds;
    }
    void theThumbnailReadShowsTheSameFrameAsTheFullRead()
    {
        QFETCH(double, seconds);
        const std::optional<QImage> full = VideoFrames::frameAt(counting, seconds);
        // Asks for a still 64 pixels wide, which the width check below confirms.
        const std::optional<QImage> thumbnail = VideoFrames::thumbnailAt(counting, seconds, 64);
        QVERIFY(full && thumbnail);
        QCOMPARE(thumbnail->width(), 64);
        QVERIFY2(qAbs(grey(*full) - grey(*thumbnail)) <= 3,
                 qPrintable(QStringLiteral("full %1, thumbnail %2").arg(grey(*full)).arg(grey(*thumbnail))));
    }
};

QTEST_GUILESS_MAIN(TestThumbnailCache)
#include "tst_thumbnail_cache.moc"
