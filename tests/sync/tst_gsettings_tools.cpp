/*
 * Drives the GNOME and Cinnamon desktop-picture services through the real gsettings command, with
 * GSettings switched to its keyfile backend and its config home moved into a temporary directory.
 * initTestCase has to run first, so that every later gsettings child, whether started by the
 * service or straight from the runner, reads and writes that key file. The tests set a picture and
 * read it back, check that the dark URI follows the light one, and save and restore GNOME's
 * light/dark pair. A last test checks that a missing Cinnamon schema makes both setting and
 * reading fail.
 */
#include "platform/linux/GSettingsDesktopPicture.h"
#include "platform/linux/QtProcessRunner.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace orvella;

// The GNOME services against the real gsettings tool and schemas, with
// settings kept in a key file of the test's own, so nothing reaches a desktop.
class TestGSettingsTools : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir config;
    const orvella::Display screen{QStringLiteral("1"), QStringLiteral("Screen"), QRect(0, 0, 1920, 1080), {}};

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(config.isValid());
        // Child gsettings processes inherit these variables. The keyfile backend stores its values
        // under XDG_CONFIG_HOME, which the next line points into the temporary directory.
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    }

    void desktopPictureRoundTrip_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << QStringLiteral("/home/u/Pictures/poster-1.png");
        // The path mixes double quotes, an apostrophe and a backslash, all of which need quoting
        // in a GVariant string. Equality after the round trip therefore shows that writing and
        // reading agree on the quoting.
        QTest::newRow("spaces, quotes, backslash") << QStringLiteral("/home/u/my \"odd\" it's \\ picture.png");
        QTest::newRow("non-ASCII") << QStringLiteral("/home/u/Bilder/Fjäll ö.png");
    }
    void desktopPictureRoundTrip()
    {
        QFETCH(QString, path);
        QtProcessRunner runner;
        GSettingsDesktopPicture gnome(runner, DesktopFamily::gnome);
        QString error;
        QVERIFY2(gnome.setPicture(screen, path, error), qPrintable(error));
        // value_or turns a failed read into an empty string, so a missing value fails the
        // comparison instead of dereferencing an empty optional.
        QCOMPARE(gnome.currentPicture(screen).value_or(QString()), path);
        // The dark picture follows, so a dark desktop shows the poster too.
        const ProcessResult dark = runner.run(QStringLiteral("gsettings"),
                                              {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"),
                                               QStringLiteral("picture-uri-dark")});
        // gsettings prints the value as a quoted GVariant string. parseGVariantString removes the
        // quoting, and localPathFromPicture turns the file URI back into the path that was set.
        QCOMPARE(localPathFromPicture(parseGVariantString(QString::fromUtf8(dark.standardOutput))), path);
    }

    // GNOME's own light/dark pair survives a poster and a restore.
    void lightAndDarkPairComesBack()
    {
        QtProcessRunner runner;
        const auto set = [&](const char *key, const char *uri) {
            return runner.run(QStringLiteral("gsettings"), {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                                                            QString::fromLatin1(key), QString::fromLatin1(uri)});
        };
        // gsettings set parses its value as GVariant text, hence the single quotes inside the
        // argument. A nonzero exit code means the schema or key rejected it.
        QCOMPARE(set("picture-uri", "'file:///usr/share/backgrounds/gnome/adwaita-l.jpg'").exitCode, 0);
        QCOMPARE(set("picture-uri-dark", "'file:///usr/share/backgrounds/gnome/adwaita-d.jpg'").exitCode, 0);
        GSettingsDesktopPicture gnome(runner, DesktopFamily::gnome);
        const DesktopPicture::PictureSet originals = gnome.currentPictures(screen);
        // One entry for each of the two keys set above.
        QCOMPARE(originals.size(), 2);
        QString error;
        QVERIFY(gnome.setPicture(screen, QStringLiteral("/home/u/.local/share/Orvella/PosterCache/poster-1.png"), error));
        // setPicture changed both keys, so the restore has to bring back the dark one as well as
        // the light one.
        QVERIFY2(gnome.restorePictures(screen, originals, error), qPrintable(error));
        QCOMPARE(gnome.currentPictures(screen), originals);
        QCOMPARE(originals.value(QStringLiteral("picture-uri-dark")), QStringLiteral("/usr/share/backgrounds/gnome/adwaita-d.jpg"));
    }

    void unknownSchemaIsAFailure()
    {
        QtProcessRunner runner;
        GSettingsDesktopPicture cinnamon(runner, DesktopFamily::cinnamon);
        QString error;
        // grep -qx exits 0 only on an exact whole-line match, so the test is skipped only when
        // that exact schema is listed.
        if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"),
                              QStringLiteral("gsettings list-schemas | grep -qx org.cinnamon.desktop.background")}) == 0)
            QSKIP("Cinnamon's schema is installed here");
        QVERIFY(!cinnamon.setPicture(screen, QStringLiteral("/p.png"), error));
        QVERIFY(!error.isEmpty());
        // An unknown schema makes currentPicture return an empty optional rather than an empty
        // string.
        QVERIFY(!cinnamon.currentPicture(screen));
    }
};

QTEST_GUILESS_MAIN(TestGSettingsTools)
#include "tst_gsettings_tools.moc"
