/*
 * Tests VideoFrames::frameAt and duration against clips made by VideoFixtures in initTestCase: a
 * 160x90 two-second pattern, a red then blue sequence, a half-second clip, and red and blue halves
 * rotated 90, 180 and 270 degrees. Frames are judged by mean colour over blocks so compression
 * noise within a tolerance does not matter, and rotated frames are compared quarter by quarter
 * with the frame the ffmpeg tool extracts. Other tests cover width limits, times at or past the
 * end, and a table of bad inputs, among them FIFOs, a huge sparse file and an audio-only file,
 * that must fail with a reason.
 */
#include "fakes/TraceRecorder.h"
#include "fakes/VideoFixtures.h"
#include "media/VideoFrames.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <functional>

using namespace orvella;

namespace {

// Mean colour of a block, so that compression noise does not matter.
QColor meanColour(const QImage &image, const QRect &area)
{
    // 64-bit sums stay far from overflow even over large areas at 255 per channel.
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            r += qRed(pixel);
            g += qGreen(pixel);
            b += qBlue(pixel);
            ++n;
        }
    }
    // An empty area gives an invalid QColor instead of dividing by zero; division truncates, so
    // red sums of 510 over 4 pixels give 127.
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

bool near(const QColor &actual, const QColor &expected, int tolerance = 40)
{
    // Each channel is checked on its own: with the default 40, (250, 10, 0) is near red but (200,
    // 0, 0) is not.
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace

class TestVideoFrames : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(VideoFixtures::testPattern(path(QStringLiteral("pattern.mp4")), 160, 90, 2.0));
        // Each colour lasts one second at the colourSequence default of 64x36.
        QVERIFY(VideoFixtures::colourSequence(path(QStringLiteral("red-then-blue.mp4")),
                                              {QStringLiteral("red"), QStringLiteral("blue")}, 1.0));
        // Half a second long, so a request for second 1.0 lies past its end.
        QVERIFY(VideoFixtures::testPattern(path(QStringLiteral("short.mp4")), 64, 36, 0.5));
        // Each rotated clip is stored 64x32: upright it is 32x64 for 90 and 270 and 64x32 for 180.
        for (int degrees : {90, 180, 270}) {
            QVERIFY(VideoFixtures::rotatedHalves(path(QStringLiteral("rotated-%1.mp4").arg(degrees)),
                                                 QStringLiteral("red"), QStringLiteral("blue"), degrees));
        }
    }

    void frameShowsTheRequestedTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("start") << 0.0 << QColor(Qt::red);
        QTest::newRow("inside the first second") << 0.55 << QColor(Qt::red);
        QTest::newRow("inside the second second") << 1.5 << QColor(Qt::blue);
        // At 10 frames per second the last frame starts at 1.9, so 1.95 falls inside it.
        QTest::newRow("last frame") << 1.95 << QColor(Qt::blue);
    }
    void frameShowsTheRequestedTime()
    {
        QFETCH(double, seconds);
        QFETCH(QColor, expected);
        QString error;
        // With 0 as the width limit the frame keeps its full 64x36 size, as checked below.
        const auto image = VideoFrames::frameAt(path(QStringLiteral("red-then-blue.mp4")), seconds, 0, &error);
        QVERIFY2(image, qPrintable(error));
        QCOMPARE(image->size(), QSize(64, 36));
        const QColor mean = meanColour(*image, image->rect());
        // Each frame is one solid colour, so the mean over the whole frame suffices; the failure
        // message shows the colour found.
        QVERIFY2(near(mean, expected), qPrintable(mean.name()));
    }

    // The stored picture is turned upright as the stream says, the same way
    // ffmpeg's own tool turns it.
    void rotationIsApplied_data()
    {
        QTest::addColumn<int>("degrees");
        QTest::addColumn<QSize>("size");
        QTest::newRow("90") << 90 << QSize(32, 64);
        QTest::newRow("180") << 180 << QSize(64, 32);
        QTest::newRow("270") << 270 << QSize(32, 64);
    }
    void rotationIsApplied()
    {
        QFETCH(int, degrees);
        QFETCH(QSize, size);
        const QString clip = path(QStringLiteral("rotated-%1.mp4").arg(degrees));
        const auto image = VideoFrames::frameAt(clip, 0.5);
        QVERIFY(image);
        QCOMPARE(image->size(), size);

        const QString reference = path(QStringLiteral("reference-%1.png").arg(degrees));
        // The ffmpeg tool applies the display matrix by default, so this PNG taken at the same 0.5
        // seconds is upright too.
        QVERIFY(VideoFixtures::ffmpeg({QStringLiteral("-ss"), QStringLiteral("0.5"), QStringLiteral("-i"), clip,
                                       QStringLiteral("-frames:v"), QStringLiteral("1")},
                                      reference));
        const QImage expected(reference);
        // The reference must be the same size, so both agree on which way is upright before
        // colours are compared.
        QCOMPARE(expected.size(), size);
        // Each quarter of the picture has the colour the reference has there.
        const int w = size.width() / 2, h = size.height() / 2;
        // Each block sits two pixels inside its quarter, leaving out edges and the blurred red and
        // blue boundary; for 32x64 the quarters are 16x32 and each block is 12x28.
        for (const QRect &quarter : {QRect(2, 2, w - 4, h - 4), QRect(w + 2, 2, w - 4, h - 4),
                                     QRect(2, h + 2, w - 4, h - 4), QRect(w + 2, h + 2, w - 4, h - 4)}) {
            const QColor ours = meanColour(*image, quarter);
            const QColor theirs = meanColour(expected, quarter);
            QVERIFY2(near(ours, theirs), qPrintable(ours.name() + QStringLiteral(" vs ") + theirs.name()));
        }
    }

    void widthLimitScalesTheUprightPicture_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<QSize>("size");
        // 160x90 limited to 80 halves both sides, keeping the aspect ratio: 80x45.
        QTest::newRow("wider than the limit") << QStringLiteral("pattern.mp4") << 80 << QSize(80, 45);
        // A limit above the width leaves the picture at its own size; it is not enlarged.
        QTest::newRow("narrower than the limit") << QStringLiteral("pattern.mp4") << 400 << QSize(160, 90);
        // The limit applies to the upright 32x64 picture, giving 16x32; applied to the stored
        // 64x32 it would give 16x8, shown as 8x16.
        QTest::newRow("rotated: limit on the shown width") << QStringLiteral("rotated-90.mp4") << 16 << QSize(16, 32);
    }
    void widthLimitScalesTheUprightPicture()
    {
        QFETCH(QString, clip);
        QFETCH(int, maxWidth);
        QFETCH(QSize, size);
        // 0.2 seconds lies inside each of these clips.
        const auto image = VideoFrames::frameAt(path(clip), 0.2, maxWidth);
        QVERIFY(image);
        QCOMPARE(image->size(), size);
    }

    void timesAtOrPastTheEndGiveNothing_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<double>("seconds");
        QTest::newRow("clip shorter than the time") << QStringLiteral("short.mp4") << 1.0;
        // A two-second clip has no frame at exactly 2.0, since its last frame starts at 1.9.
        QTest::newRow("exactly the end") << QStringLiteral("pattern.mp4") << 2.0;
        QTest::newRow("past the end") << QStringLiteral("pattern.mp4") << 30.0;
    }
    void timesAtOrPastTheEndGiveNothing()
    {
        QFETCH(QString, clip);
        QFETCH(double, seconds);
        QString error;
        QVERIFY(!VideoFrames::frameAt(path(clip), seconds, 0, &error));
        // Finding no frame must still fill in a reason.
        QVERIFY(!error.isEmpty());
    }

    void durationOfAClip()
    {
        const auto seconds = VideoFrames::duration(path(QStringLiteral("pattern.mp4")));
        QVERIFY(seconds);
        // The measured length may differ slightly from the two seconds asked for; within 0.15
        // passes.
        QVERIFY2(qAbs(*seconds - 2.0) < 0.15, qPrintable(QString::number(*seconds)));
    }

    // Bad input fails with a reason, never a crash or a hang.
    void badFilesFailCleanly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("durationToo");

        // QVERIFY here returns only from the lambda, so a failed write does not end the data
        // function.
        auto write = [this](const QString &name, const QByteArray &bytes) {
            QFile file(path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        QFile pattern(path(QStringLiteral("pattern.mp4")));
        QVERIFY(pattern.open(QIODevice::ReadOnly));
        // The whole pattern clip is read so its head and tail can be cut into broken files.
        const QByteArray clip = pattern.readAll();

        write(QStringLiteral("empty.mp4"), {});
        QTest::newRow("empty") << QStringLiteral("empty.mp4") << true;
        write(QStringLiteral("text.mov"), QByteArray("not a movie at all\n").repeated(100));
        QTest::newRow("text") << QStringLiteral("text.mov") << true;
        write(QStringLiteral("head.mp4"), clip.left(1024));
        QTest::newRow("first kilobyte of a clip") << QStringLiteral("head.mp4") << true;
        // Only the second half; durationToo is false for this row, so just frameAt must fail.
        write(QStringLiteral("tail.mp4"), clip.mid(clip.size() / 2));
        QTest::newRow("second half of a clip") << QStringLiteral("tail.mp4") << false;
        QByteArray noise(64 * 1024, Qt::Uninitialized);
        // A fixed pattern instead of random bytes, so every run feeds the same 64 KiB.
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 251);
        write(QStringLiteral("noise.m4v"), noise);
        QTest::newRow("noise") << QStringLiteral("noise.m4v") << true;
        // A valid header that promises a gigantic picture.
        write(QStringLiteral("giant.y4m"), QByteArray("YUV4MPEG2 W100000 H100000 F25:1 Ip A1:1 C420jpeg\nFRAME\n")
                                               + QByteArray(4096, '\x80'));
        // The header is followed by only 4 KiB of picture data.
        QTest::newRow("gigantic dimensions") << QStringLiteral("giant.y4m") << true;
        QTest::newRow("missing") << QStringLiteral("does-not-exist.mp4") << true;
        // "." names the temporary folder itself.
        QTest::newRow("a folder") << QStringLiteral(".") << true;
        // Opening a FIFO without a writer blocks in open(2) for good.
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo.mp4"))).constData(), 0600), 0);
        QTest::newRow("a FIFO") << QStringLiteral("fifo.mp4") << true;
        // A link with a .mov name whose target is the FIFO; it must be refused like the FIFO.
        QVERIFY(QFile::link(path(QStringLiteral("fifo.mp4")), path(QStringLiteral("link-to-fifo.mov"))));
        QTest::newRow("a link to a FIFO") << QStringLiteral("link-to-fifo.mov") << true;

        QVERIFY(VideoFixtures::ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("sine=duration=2"), QStringLiteral("-c:a"),
                                       QStringLiteral("aac")},
                                      path(QStringLiteral("audio.m4a"))));
        // Two seconds of AAC with no video stream.
        QTest::newRow("audio only") << QStringLiteral("audio.m4a") << true;

        // A huge sparse file: nothing may read it whole.
        {
            QFile file(path(QStringLiteral("enormous.mov")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // resize extends the file to 8 GiB without writing data, so on file systems with
            // sparse files it takes almost no space.
            QVERIFY(file.resize(qint64(8) * 1024 * 1024 * 1024));
        }
        QTest::newRow("enormous and empty") << QStringLiteral("enormous.mov") << true;
    }
    void badFilesFailCleanly()
    {
        QFETCH(QString, name);
        QFETCH(bool, durationToo);
        // Recorded around both calls so the refusal trace of a FIFO row can be checked.
        TraceRecorder traces;
        QString error;
        QVERIFY(!VideoFrames::frameAt(path(name), 1.0, 0, &error));
        QVERIFY(!error.isEmpty());
        // Both FIFO rows have fifo in their names, and their error text and trace are fixed, the
        // trace naming the path as given.
        if (name.contains(QLatin1String("fifo"))) {
            QCOMPARE(error, QStringLiteral("not a regular file"));
            QVERIFY(traces.contains(QStringLiteral("[VideoInput] not opened: ") + path(name)));
        }
        // A second call at time 0 with a width limit must fail as well.
        QVERIFY(!VideoFrames::frameAt(path(name), 0.0, 320));
        if (durationToo)
            QVERIFY(!VideoFrames::duration(path(name)));
    }
};

// Runs under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestVideoFrames)
#include "tst_video_frames.moc"
