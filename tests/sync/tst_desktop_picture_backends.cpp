/*
 * Tests the Linux desktop-picture and lock-screen backends without running the desktop tools.
 * FakeProcessRunner records each command line and answers through a handler set by the test.
 * Plasma's backend instead takes a lambda that receives the script it would run and fills in its
 * output. Each test compares the exact commands or script text, and turns scripted answers back
 * into a current picture or a PictureSet of place-to-path pairs, which restorePictures writes
 * back. desktopFamilyFrom maps the current-desktop string to the family that selects the
 * behaviour.
 */
#include "fakes/FakeProcessRunner.h"
#include "platform/ScreenKey.h"
#include "platform/linux/DesktopEnvironment.h"
#include "platform/linux/GSettingsDesktopPicture.h"
#include "platform/linux/LinuxLockScreen.h"
#include "platform/linux/PlasmaDesktopPicture.h"
#include "platform/linux/XfconfDesktopPicture.h"
#include "platform/LockScreenSystem.h"

#include <QTest>

using namespace orvella;

// The desktop-specific services are checked through what they would send to
// the desktop's tools; the tools themselves are not installed here.
class TestDesktopPictureBackends : public QObject
{
    Q_OBJECT

private:
    // The same frame fills both rectangles of the Display. Only the Plasma tests give a real one,
    // since they aim at a screen by its geometry.
    static orvella::Display display(const QString &connector, const QRect &frame)
    {
        return orvella::Display{screenKeyForConnector(connector), QStringLiteral("Monitor"), frame, frame};
    }

private Q_SLOTS:
    void desktopFamilies_data()
    {
        QTest::addColumn<QString>("currentDesktop");
        QTest::addColumn<int>("family");
        QTest::newRow("GNOME") << QStringLiteral("GNOME") << int(DesktopFamily::gnome);
        // A value with several colon-separated names is still recognized as GNOME.
        QTest::newRow("Ubuntu") << QStringLiteral("ubuntu:GNOME") << int(DesktopFamily::gnome);
        QTest::newRow("KDE") << QStringLiteral("KDE") << int(DesktopFamily::kde);
        QTest::newRow("XFCE") << QStringLiteral("XFCE") << int(DesktopFamily::xfce);
        QTest::newRow("Cinnamon") << QStringLiteral("X-Cinnamon") << int(DesktopFamily::cinnamon);
        QTest::newRow("MATE") << QStringLiteral("MATE") << int(DesktopFamily::mate);
        QTest::newRow("openbox") << QStringLiteral("openbox") << int(DesktopFamily::other);
        // An empty current-desktop value maps to other.
        QTest::newRow("unset") << QString() << int(DesktopFamily::other);
    }
    void desktopFamilies()
    {
        QFETCH(QString, currentDesktop);
        QFETCH(int, family);
        QCOMPARE(int(desktopFamilyFrom(currentDesktop)), family);
    }

    void gvariantStringsRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("file:///home/u/a.png");
        QTest::newRow("quote and backslash") << QStringLiteral("file:///home/u/it's a \\ test.png");
    }
    void gvariantStringsRoundTrip()
    {
        QFETCH(QString, text);
        // The parser is fed the value with a trailing newline, in the form gsettings prints it.
        QCOMPARE(parseGVariantString(gvariantString(text) + QLatin1Char('\n')), text);
    }

    void gnomeSetsLightAndDarkPictures()
    {
        FakeProcessRunner runner;
        runner.setHandler([](const QString &, const QStringList &) { return FakeProcessRunner::exited(0); });
        GSettingsDesktopPicture gnome(runner, DesktopFamily::gnome);
        QString error;
        QVERIFY(gnome.setPicture(display(QStringLiteral("HDMI-1"), {}), QStringLiteral("/home/u/my poster.png"), error));
        // The space in the path becomes %20 in the file URI, the URI is single-quoted as a
        // GVariant string, and the same picture goes to both the light and the dark key.
        QCOMPARE(runner.commandLines(),
                 (QStringList{QStringLiteral("gsettings set org.gnome.desktop.background picture-uri 'file:///home/u/my%20poster.png'"),
                              QStringLiteral("gsettings set org.gnome.desktop.background picture-uri-dark 'file:///home/u/my%20poster.png'")}));
    }

    void gnomeReadsAndReportsFailures()
    {
        FakeProcessRunner runner;
        int status = 0;
        // The handler reads status by reference, so the test can switch every later command to a
        // failing exit code.
        runner.setHandler([&](const QString &, const QStringList &arguments) {
            return FakeProcessRunner::exited(status, arguments.first() == QLatin1String("get")
                                                         ? QByteArray("'file:///home/u/own%20picture.jpg'\n")
                                                         : QByteArray());
        });
        GSettingsDesktopPicture gnome(runner, DesktopFamily::gnome);
        const orvella::Display any = display(QStringLiteral("HDMI-1"), {});
        // The URI from get is decoded back to a path, with %20 turned into a space again.
        QCOMPARE(gnome.currentPicture(any).value_or(QString()), QStringLiteral("/home/u/own picture.jpg"));
        status = 1;
        QString error;
        QVERIFY(!gnome.setPicture(any, QStringLiteral("/p.png"), error));
        QVERIFY(error.contains(QStringLiteral("gsettings")));
        // When get fails there is no current picture at all, not an empty path.
        QVERIFY(!gnome.currentPicture(any));
    }

    // GNOME's light and dark pictures are remembered and put back each in
    // its own key; without a remembered dark one the light one serves both.
    void gnomeRestoresLightAndDarkEachToItsOwn()
    {
        FakeProcessRunner runner;
        runner.setHandler([](const QString &, const QStringList &arguments) {
            if (arguments.first() != QLatin1String("get"))
                return FakeProcessRunner::exited(0);
            return FakeProcessRunner::exited(0, arguments.last() == QLatin1String("picture-uri-dark")
                                                    ? QByteArray("'file:///usr/share/backgrounds/gnome/blobs-d.svg'\n")
                                                    : QByteArray("'file:///usr/share/backgrounds/gnome/blobs-l.svg'\n"));
        });
        GSettingsDesktopPicture gnome(runner, DesktopFamily::gnome);
        const orvella::Display any = display(QStringLiteral("HDMI-1"), {});
        // The light picture is kept under an empty-string place and the dark one under its own key
        // name.
        const DesktopPicture::PictureSet current = gnome.currentPictures(any);
        QCOMPARE(current, (DesktopPicture::PictureSet{{QString(), QStringLiteral("/usr/share/backgrounds/gnome/blobs-l.svg")},
                                                      {QStringLiteral("picture-uri-dark"), QStringLiteral("/usr/share/backgrounds/gnome/blobs-d.svg")}}));
        QString error;
        QVERIFY(gnome.restorePictures(any, current, error));
        // mid(2) skips the two get commands issued by currentPictures.
        QCOMPARE(runner.commandLines().mid(2),
                 (QStringList{QStringLiteral("gsettings set org.gnome.desktop.background picture-uri 'file:///usr/share/backgrounds/gnome/blobs-l.svg'"),
                              QStringLiteral("gsettings set org.gnome.desktop.background picture-uri-dark 'file:///usr/share/backgrounds/gnome/blobs-d.svg'")}));
        // A set with only the light picture writes it to both keys.
        QVERIFY(gnome.restorePictures(any, {{QString(), QStringLiteral("/p/own.jpg")}}, error));
        QCOMPARE(runner.commandLines().mid(4),
                 (QStringList{QStringLiteral("gsettings set org.gnome.desktop.background picture-uri 'file:///p/own.jpg'"),
                              QStringLiteral("gsettings set org.gnome.desktop.background picture-uri-dark 'file:///p/own.jpg'")}));
    }

    void mateUsesAPlainFileName()
    {
        FakeProcessRunner runner;
        runner.setHandler([](const QString &, const QStringList &arguments) {
            // Every get answers with an empty GVariant string, ''.
            return FakeProcessRunner::exited(0, arguments.first() == QLatin1String("get") ? QByteArray("''\n") : QByteArray());
        });
        GSettingsDesktopPicture mate(runner, DesktopFamily::mate);
        const orvella::Display any = display(QStringLiteral("HDMI-1"), {});
        QString error;
        QVERIFY(mate.setPicture(any, QStringLiteral("/p/a.png"), error));
        // MATE takes a plain, quoted file name rather than a file URI, and only one key is
        // written.
        QCOMPARE(runner.commandLines(), QStringList{QStringLiteral("gsettings set org.mate.background picture-filename '/p/a.png'")});

        // MATE's default is no picture at all: remembered as such, and put back.
        QVERIFY(!mate.currentPicture(any));
        const DesktopPicture::PictureSet original = mate.currentPictures(any);
        QCOMPARE(original, (DesktopPicture::PictureSet{{QString(), QString()}}));
        QVERIFY(mate.restorePictures(any, original, error));
        QCOMPARE(runner.commandLines().last(), QStringLiteral("gsettings set org.mate.background picture-filename ''"));
    }

    // The picture's URL reaches the script as one string literal, whatever it holds.
    void plasmaScriptTargetsTheScreenByGeometry()
    {
        QString sent;
        QString answer = QStringLiteral("orvella:ok\n");
        // The lambda returning true means the script ran; success then depends on the output
        // carrying the "orvella:ok" marker.
        PlasmaDesktopPicture plasma([&](const QString &script, QString &output, QString &) {
            sent = script;
            output = answer;
            return true;
        });
        const orvella::Display right = display(QStringLiteral("DP-2"), QRect(1920, 0, 2560, 1440));
        QString error;
        QVERIFY(plasma.setPicture(right, QStringLiteral("/home/u/a\"b'c.png"), error));
        // The script selects the desktop whose geometry equals the display frame exactly, here
        // 2560×1440 at x 1920, y 0.
        QVERIFY(sent.contains(QStringLiteral("g.x == 1920 && g.y == 0 && g.width == 2560 && g.height == 1440")));
        // The double quote is percent-encoded as %22 in the URL, while the single quote is left as
        // is, which is harmless inside the double-quoted script string.
        QVERIFY(sent.contains(QStringLiteral("var image = \"file:///home/u/a%22b'c.png\";")));
        QVERIFY(sent.contains(QStringLiteral("d.writeConfig(\"Image\", image)")));

        // Any output other than the marker counts as failure, and that output, without its
        // newline, becomes the error text.
        answer = QStringLiteral("no desktop on this screen\n");
        QVERIFY(!plasma.setPicture(right, QStringLiteral("/p.png"), error));
        QCOMPARE(error, QStringLiteral("no desktop on this screen"));
    }

    void plasmaReadsAndPassesErrorsOn()
    {
        bool reachable = true;
        // When the script cannot run, the runner's error text is passed on unchanged.
        PlasmaDesktopPicture plasma([&](const QString &script, QString &output, QString &error) {
            if (!reachable) {
                error = QStringLiteral("Widgets are locked");
                return false;
            }
            output = script.contains(QStringLiteral("readConfig")) ? QStringLiteral("file:///usr/share/wallpapers/x.png\n")
                                                                   : QStringLiteral("orvella:ok");
            return true;
        });
        const orvella::Display screen = display(QStringLiteral("DP-1"), QRect(0, 0, 1920, 1080));
        // The read script prints a file URL, which comes back as a plain path.
        QCOMPARE(plasma.currentPicture(screen).value_or(QString()), QStringLiteral("/usr/share/wallpapers/x.png"));
        reachable = false;
        QString error;
        QVERIFY(!plasma.setPicture(screen, QStringLiteral("/p.png"), error));
        QCOMPARE(error, QStringLiteral("Widgets are locked"));
        QVERIFY(!plasma.currentPicture(screen));
    }

    void xfceSetsEveryWorkspaceOfTheMonitor()
    {
        FakeProcessRunner runner;
        runner.setHandler([](const QString &, const QStringList &arguments) {
            // The -l listing lists every property. Only the last-image keys of monitorHDMI-1
            // count: image-style is not a picture, and monitorHDMI-10 merely shares the prefix.
            if (arguments.contains(QStringLiteral("-l")))
                return FakeProcessRunner::exited(0, "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
                                                    "/backdrop/screen0/monitorHDMI-1/workspace1/last-image\n"
                                                    "/backdrop/screen0/monitorHDMI-1/workspace0/image-style\n"
                                                    "/backdrop/screen0/monitorDP-1/workspace0/last-image\n"
                                                    "/backdrop/screen0/monitorHDMI-10/workspace0/last-image\n");
            // Every query other than the listing answers with the same image path.
            return FakeProcessRunner::exited(0, "/usr/share/backgrounds/xfce/blue.png\n");
        });
        XfconfDesktopPicture xfce(runner);
        const orvella::Display hdmi = display(QStringLiteral("HDMI-1"), {});
        QString error;
        QVERIFY(xfce.setPicture(hdmi, QStringLiteral("/p/poster.png"), error));
        const QStringList lines = runner.commandLines();
        // lines.mid(1) skips the listing command; one set command follows for each workspace of
        // the monitor.
        QCOMPARE(lines.mid(1),
                 (QStringList{QStringLiteral("xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitorHDMI-1/workspace0/last-image -s /p/poster.png"),
                              QStringLiteral("xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitorHDMI-1/workspace1/last-image -s /p/poster.png")}));
        QCOMPARE(xfce.currentPicture(hdmi).value_or(QString()), QStringLiteral("/usr/share/backgrounds/xfce/blue.png"));

        // A monitor with no properties in the listing cannot be set, and the call reports why in
        // the error.
        QVERIFY(!xfce.setPicture(display(QStringLiteral("VGA-1"), {}), QStringLiteral("/p/poster.png"), error));
        QVERIFY(!error.isEmpty());
    }

    // Every workspace of the monitor is its own place: each is read, and
    // each gets its own picture back, other monitors untouched.
    void xfceRemembersAndRestoresEachWorkspace()
    {
        FakeProcessRunner runner;
        runner.setHandler([](const QString &, const QStringList &arguments) {
            if (arguments.contains(QStringLiteral("-l")))
                return FakeProcessRunner::exited(0, "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
                                                    "/backdrop/screen0/monitorHDMI-1/workspace1/last-image\n"
                                                    "/backdrop/screen0/monitorDP-1/workspace0/last-image\n");
            // Set commands succeed silently. Any other command is a get of the property named by
            // its last argument, and workspace1 answers with a different picture from workspace0.
            if (arguments.contains(QStringLiteral("-s")))
                return FakeProcessRunner::exited(0);
            const QString property = arguments.last();
            return FakeProcessRunner::exited(0, property.contains(QStringLiteral("workspace1")) ? "/home/u/two.png\n"
                                                                                                : "/home/u/one.png\n");
        });
        XfconfDesktopPicture xfce(runner);
        const orvella::Display hdmi = display(QStringLiteral("HDMI-1"), {});
        const DesktopPicture::PictureSet current = xfce.currentPictures(hdmi);
        QCOMPARE(current, (DesktopPicture::PictureSet{
                              {QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/last-image"), QStringLiteral("/home/u/one.png")},
                              {QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace1/last-image"), QStringLiteral("/home/u/two.png")}}));
        DesktopPicture::PictureSet withStranger = current;
        // An entry for another monitor is added to the set, and restoring the HDMI-1 monitor must
        // leave it unwritten.
        withStranger.insert(QStringLiteral("/backdrop/screen0/monitorDP-1/workspace0/last-image"), QStringLiteral("/x.png"));
        const qsizetype before = runner.commandLines().size();
        QString error;
        QVERIFY(xfce.restorePictures(hdmi, withStranger, error));
        QCOMPARE(runner.commandLines().mid(before),
                 (QStringList{QStringLiteral("xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitorHDMI-1/workspace0/last-image -s /home/u/one.png"),
                              QStringLiteral("xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitorHDMI-1/workspace1/last-image -s /home/u/two.png")}));
    }

    // Each activity's containment is a place named by its id; the restore
    // reaches containments of any activity by id, and only by a numeric one.
    void plasmaPlacesAreContainments()
    {
        QString sent;
        PlasmaDesktopPicture plasma([&](const QString &script, QString &output, QString &) {
            sent = script;
            // The read script's answer has one line per containment, in the form "id url".
            // Containment 31 has an empty URL, and the blank line between the two entries is
            // ignored.
            output = script.contains(QStringLiteral("readConfig"))
                ? QStringLiteral("12 file:///usr/share/wallpapers/Next/a.png\n\n31 \n")
                : QStringLiteral("orvella:ok\n");
            return true;
        });
        const orvella::Display screen = display(QStringLiteral("DP-1"), QRect(0, 0, 1920, 1080));
        // A containment without an image of its own shows Plasma's default: kept as no picture.
        QCOMPARE(plasma.currentPictures(screen),
                 (DesktopPicture::PictureSet{{QStringLiteral("12"), QStringLiteral("/usr/share/wallpapers/Next/a.png")},
                                             {QStringLiteral("31"), QString()}}));
        QString error;
        // The id "7]; evil()" is not numeric, so it is dropped before anything is put into the
        // script.
        QVERIFY(plasma.restorePictures(screen, {{QStringLiteral("12"), QStringLiteral("/home/u/one.png")},
                                                {QStringLiteral("31"), QString()},
                                                {QStringLiteral("7]; evil()"), QStringLiteral("/x.png")}},
                                       error));
        // Kept ids become keys of a script object literal, and an empty path becomes an empty
        // string.
        QVERIFY(sent.contains(QStringLiteral("var images = {\"12\":\"file:///home/u/one.png\",\"31\":\"\",};")));
        QVERIFY(!sent.contains(QStringLiteral("evil")));
        // The restore addresses containments by id alone, without matching them to a screen's
        // geometry.
        QVERIFY(!sent.contains(QStringLiteral("screenGeometry"))); // other activities have no screen
    }

    // What each desktop's lock screen shows, and that only Plasma's own
    // picture is ever written (GNOME Shell no longer reads its screensaver key).
    void lockScreenPictures_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("shows");
        QTest::newRow("GNOME") << int(DesktopFamily::gnome) << int(LockScreenPicture::desktopPicture);
        QTest::newRow("Cinnamon") << int(DesktopFamily::cinnamon) << int(LockScreenPicture::desktopPicture);
        QTest::newRow("MATE") << int(DesktopFamily::mate) << int(LockScreenPicture::desktopPicture);
        QTest::newRow("XFCE") << int(DesktopFamily::xfce) << int(LockScreenPicture::none);
        QTest::newRow("openbox") << int(DesktopFamily::other) << int(LockScreenPicture::none);
    }
    void lockScreenPictures()
    {
        QFETCH(int, family);
        QFETCH(int, shows);
        FakeProcessRunner runner;
        runner.setHandler([](const QString &, const QStringList &) { return FakeProcessRunner::exited(0); });
        // For every family the lock screen runs no command, as the check on the runner's command
        // lines below confirms.
        LinuxLockScreen lockScreen(runner, DesktopFamily(family));
        QCOMPARE(int(lockScreen.picture()), shows);
        QVERIFY(!lockScreen.hasStillPicture());
        QVERIFY(lockScreen.locations().aerialsDirectory.isEmpty());
        QVERIFY(lockScreen.locations().wallpaperAgentProcess.isEmpty());
        QString error;
        // Setting a still picture always fails on these families, and none is ever reported as
        // current.
        QVERIFY(!lockScreen.setStillPicture(QStringLiteral("/p/still.png"), error));
        QVERIFY(!lockScreen.currentStillPicture());
        QVERIFY(runner.commandLines().isEmpty());
    }

    void plasmaLockScreenArguments()
    {
        // The arguments go to a config-writing tool for Plasma's screen locker; they name the
        // Greeter/Wallpaper/org.kde.image/General group chain and end with the Image key and its
        // URL.
        QCOMPARE(LinuxLockScreen::kdeWriteArguments(QStringLiteral("file:///p/still.png")).join(u' '),
                 QStringLiteral("--file kscreenlockerrc --group Greeter --group Wallpaper --group org.kde.image "
                                "--group General --key Image file:///p/still.png"));
    }
};

QTEST_GUILESS_MAIN(TestDesktopPictureBackends)
#include "tst_desktop_picture_backends.moc"
