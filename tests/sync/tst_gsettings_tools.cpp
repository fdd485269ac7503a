#include "platform/linux/GSettingsDesktopPicture.h"
#include "platform/linux/LinuxLockScreen.h"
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
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    }

    void desktopPictureRoundTrip_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << QStringLiteral("/home/u/Pictures/poster-1.png");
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
        QCOMPARE(gnome.currentPicture(screen).value_or(QString()), path);
        // The dark picture follows, so a dark desktop shows the poster too.
        const ProcessResult dark = runner.run(QStringLiteral("gsettings"),
                                              {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"),
                                               QStringLiteral("picture-uri-dark")});
        QCOMPARE(localPathFromPicture(parseGVariantString(QString::fromUtf8(dark.standardOutput))), path);
    }

    void lockScreenPictureRoundTrip()
    {
        QtProcessRunner runner;
        LinuxLockScreen gnome(runner, DesktopFamily::gnome);
        QString error;
        const QString path = QStringLiteral("/home/u/.local/share/Orvella/LockScreen/lockscreen-1.png");
        QVERIFY2(gnome.setStillPicture(path, error), qPrintable(error));
        QCOMPARE(gnome.currentStillPicture().value_or(QString()), path);
    }

    void unknownSchemaIsAFailure()
    {
        QtProcessRunner runner;
        GSettingsDesktopPicture cinnamon(runner, DesktopFamily::cinnamon);
        QString error;
        if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"),
                              QStringLiteral("gsettings list-schemas | grep -qx org.cinnamon.desktop.background")}) == 0)
            QSKIP("Cinnamon's schema is installed here");
        QVERIFY(!cinnamon.setPicture(screen, QStringLiteral("/p.png"), error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!cinnamon.currentPicture(screen));
    }
};

QTEST_GUILESS_MAIN(TestGSettingsTools)
#include "tst_gsettings_tools.moc"
