/*
 * Tests the updater end to end against a local feed that the rig serves. Each test publishes
 * releases, builds an Updater with make(), starts a check, and waits with settles() before reading
 * three things: what the fake user driver showed, what the fake installer received, and what was
 * left in the downloads folder. The driver's choose() and cancel() stand in for the user's
 * answers. The rig's clock, advanced by hand, together with tick(), drives the daily schedule
 * without any real waiting. Between steps the tests read phase(), canCheckForUpdates() and
 * pendingInstall() to pin down each state the updater passes through.
 */
#include "shell/UpdaterController.h"
#include "UpdaterRig.h"

#include <QSignalSpy>

using namespace orvella;

namespace {

using Phase = Updater::Phase;
using Choice = UpdaterUserDriver::Choice;

// Each release gets a fresh random package and inline HTML notes. Tests that need a wrong
// signature, a wrong announced length or notes from a page overwrite those members after this
// returns.
UpdaterRig::Release release(const QString &version)
{
    return {version, UpdaterRig::randomPackage(), {}, -1, "<p>Better.</p>", {}};
}

} // namespace

// The updater against a local feed: what it offers, what it refuses, what it
// hands to the installer, and when it checks by itself.
class UpdaterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        UpdaterRig rig;
        // The rig's signing key comes from the openssl tool; without it every signature check
        // below would fail for the wrong reason, so this stops the run early with a clear message.
        QVERIFY2(rig.key.isValid(), "the openssl tool could not make a key");
    }

    // Rows show that versions compare part by part as numbers: "0.9.9" sorts after "0.10.0" as
    // text but is older here. The newest entry wins whatever its place in the feed, and an
    // up-to-date answer names the running version, not the published one.
    void aManualCheckOffersOnlyANewerVersion_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QStringList>("published");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("newer") << "0.1.0" << QStringList{QStringLiteral("0.2.0")}
                               << QStringList{QStringLiteral("checking"), QStringLiteral("offer 0.2.0")};
        QTest::newRow("numbers, not text") << "0.9.9" << QStringList{QStringLiteral("0.10.0")}
                                           << QStringList{QStringLiteral("checking"), QStringLiteral("offer 0.10.0")};
        QTest::newRow("newest of several") << "0.1.0"
                                           << QStringList{QStringLiteral("0.2.0"), QStringLiteral("0.3.0"),
                                                          QStringLiteral("0.2.5")}
                                           << QStringList{QStringLiteral("checking"), QStringLiteral("offer 0.3.0")};
        QTest::newRow("equal") << "0.2.0" << QStringList{QStringLiteral("0.2.0")}
                               << QStringList{QStringLiteral("checking"), QStringLiteral("upToDate 0.2.0")};
        QTest::newRow("older") << "0.3.0" << QStringList{QStringLiteral("0.2.0")}
                               << QStringList{QStringLiteral("checking"), QStringLiteral("upToDate 0.3.0")};
        QTest::newRow("empty feed") << "0.1.0" << QStringList()
                                    << QStringList{QStringLiteral("checking"), QStringLiteral("upToDate 0.1.0")};
    }
    void aManualCheckOffersOnlyANewerVersion()
    {
        QFETCH(QString, running);
        QFETCH(QStringList, published);
        QFETCH(QStringList, shown);
        UpdaterRig rig(running);
        QList<UpdaterRig::Release> releases;
        for (const QString &version : published)
            releases.append(release(version));
        rig.publish(releases);
        Updater &updater = rig.make();

        updater.checkForUpdates();
        // The check is already under way before any event is processed, so a second check cannot
        // start in the meantime.
        QVERIFY(!updater.canCheckForUpdates());
        rig.settles();
        QCOMPARE(rig.driver.visible(), shown);
        // A check fetches the feed exactly once and nothing else.
        QCOMPARE(rig.server.count(QStringLiteral("/appcast.xml")), 1);
        // The recorded date is the rig clock's time, which does not move while the check settles,
        // so the comparison is exact.
        QCOMPARE(updater.lastUpdateCheckDate(), std::optional<QDateTime>(rig.clock.now()));
        QVERIFY(updater.canCheckForUpdates());
        // Nothing was downloaded just to look.
        QVERIFY(rig.downloads().isEmpty());
    }

    void installingHandsTheVerifiedPackageOverAndAsksForARelaunch()
    {
        UpdaterRig rig;
        UpdaterRig::Release newer = release(QStringLiteral("0.2.0"));
        rig.publish({newer});
        Updater &updater = rig.make();
        QSignalSpy relaunch(&updater, &Updater::relaunchRequested);

        updater.checkForUpdates();
        rig.settles();
        QCOMPARE(updater.phase(), Phase::offering);
        // The offer carries the notes as plain text, with the markup of "<p>Better.</p>" stripped
        // away.
        QCOMPARE(rig.driver.offer.releaseNotes, QStringLiteral("Better."));
        QCOMPARE(rig.driver.offer.currentVersion, QStringLiteral("0.1.0"));

        rig.driver.choose(Choice::install);
        QVERIFY(!updater.canCheckForUpdates());
        rig.settles();
        QCOMPARE(rig.installer.installed.size(), 1);
        QCOMPARE(rig.installer.contents.first(), newer.package);
        // The installer gets a file inside the updater's downloads folder, and its bytes are the
        // published package.
        QVERIFY(rig.installer.installed.first().startsWith(updater.downloadsDir()));
        // QTRY_COMPARE is used because the relaunch request may arrive only after a later pass of
        // the event loop.
        QTRY_COMPARE(relaunch.size(), 1);
        // mid(2) skips "checking" and "offer 0.2.0"; after the choice the driver sees download
        // progress and then the install step, with no error in between.
        QCOMPARE(rig.driver.visible().mid(2),
                 (QStringList{QStringLiteral("progress"), QStringLiteral("installing")}));
        // The last progress report has the received count equal to the total, and both equal the
        // package's byte count.
        QCOMPARE(rig.driver.lastReceived, newer.package.size());
        QCOMPARE(rig.driver.lastTotal, newer.package.size());
        // Installed: the package is not kept.
        QVERIFY(rig.downloads().isEmpty());
        QCOMPARE(updater.phase(), Phase::idle);
    }

    // Each fault number selects one case of the switch in the test below, and the message is the
    // text the error must contain.
    void packagesThatFailTheirChecksAreDeletedAndNeverInstalled_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("signature of other bytes") << 0 << "not signed by the maker";
        QTest::newRow("signature by another key") << 1 << "not signed by the maker";
        QTest::newRow("shorter than announced") << 2 << "does not have the announced size";
        QTest::newRow("longer than announced") << 3 << "larger than announced";
        QTest::newRow("no signature at all") << 4 << "not signed, so it cannot be installed";
    }
    void packagesThatFailTheirChecksAreDeletedAndNeverInstalled()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        UpdaterRig rig;
        UpdaterRig::Release bad = release(QStringLiteral("0.2.0"));
        QTemporaryDir otherDir;
        switch (fault) {
        case 0:
            // Right key, wrong bytes: the signature covers 1000 other random bytes, not the
            // published package.
            bad.signature = rig.key.signBase64(UpdaterRig::randomPackage(1000));
            break;
        case 1:
            // Right bytes, wrong key: a second key is made in its own temporary folder and signs
            // the real package.
            bad.signature = TestSigningKey(otherDir.path()).signBase64(bad.package);
            break;
        case 2:
            // The feed announces one byte more than the package holds, so the download ends short
            // of the announced size.
            bad.length = bad.package.size() + 1;
            break;
        case 3:
            // The feed announces one byte less than the package holds, so the download runs past
            // the announced size.
            bad.length = bad.package.size() - 1;
            break;
        case 4:
            bad.signature = QStringLiteral("AAAA"); // not the 64 bytes of a signature
            break;
        }
        rig.publish({bad});
        Updater &updater = rig.make();
        updater.checkForUpdates();
        rig.settles();
        // Some faults may be refused at check time, others only once the download is checked. The
        // install step runs only if an offer was actually made, so both paths end at the same
        // checks.
        if (updater.phase() == Phase::offering) {
            rig.driver.choose(Choice::install);
            rig.settles();
        }
        QCOMPARE(rig.driver.visible().last(), QStringLiteral("error"));
        QVERIFY2(rig.driver.lastError.contains(message), qPrintable(rig.driver.lastError));
        QVERIFY(rig.installer.installed.isEmpty());
        // On failure the message lists the leftover file names, so a package that was not deleted
        // shows up by name.
        QVERIFY2(rig.downloads().isEmpty(), qPrintable(rig.downloads().join(QLatin1Char(' '))));
        QCOMPARE(updater.phase(), Phase::idle);
        QVERIFY(updater.canCheckForUpdates());
    }

    void aSkippedVersionIsOfferedOnlyWhenAskedFor()
    {
        UpdaterRig rig;
        rig.publish({release(QStringLiteral("0.2.0"))});
        Updater &updater = rig.make();
        updater.checkForUpdates();
        rig.settles();
        // Skipping stores the version at once and ends the offer without needing to settle.
        rig.driver.choose(Choice::skip);
        QCOMPARE(updater.skippedVersion(), QStringLiteral("0.2.0"));
        QCOMPARE(updater.phase(), Phase::idle);

        rig.driver.shown.clear();
        updater.checkForUpdatesInBackground();
        rig.settles();
        // The background check did fetch the feed, which is the second fetch in total, yet it
        // showed nothing because 0.2.0 is skipped.
        QCOMPARE(rig.server.count(QStringLiteral("/appcast.xml")), 2);
        QVERIFY(rig.driver.shown.isEmpty());

        // A manual check still shows it.
        updater.checkForUpdates();
        rig.settles();
        QCOMPARE(rig.driver.visible(), (QStringList{QStringLiteral("checking"), QStringLiteral("offer 0.2.0")}));
        // Remind-later closes the offer and leaves skippedVersion at 0.2.0, so the next background
        // check still hides that version.
        rig.driver.choose(Choice::remindLater);

        // A newer one than the skipped is offered again in the background.
        rig.driver.shown.clear();
        // Publishing again replaces the whole feed, here with the skipped 0.2.0 plus a newer
        // 0.3.0.
        rig.publish({release(QStringLiteral("0.2.0")), release(QStringLiteral("0.3.0"))});
        updater.checkForUpdatesInBackground();
        rig.settles();
        QCOMPARE(rig.driver.visible(), QStringList{QStringLiteral("offer 0.3.0")});
        // A background offer appears without a "checking" step before it and is marked as not
        // started by the user.
        QVERIFY(!rig.driver.offer.userInitiated);
    }

    // start() plus tick() run the schedule. The first check is due 60 seconds after start, so
    // ticks at 0 and 59 seconds do nothing and the tick at 60 checks. Later checks are due 24
    // hours after the last one.
    void automaticChecksRunDailyAfterAShortWhile()
    {
        UpdaterRig rig;
        rig.publish({});
        Updater &updater = rig.make();
        updater.start();
        const auto checks = [&rig] { return rig.server.count(QStringLiteral("/appcast.xml")); };

        // Not at the very start.
        updater.tick();
        rig.clock.advance(59);
        updater.tick();
        QCOMPARE(checks(), 0);
        rig.clock.advance(1);
        updater.tick();
        rig.settles();
        QCOMPARE(checks(), 1);
        QVERIFY(rig.driver.shown.isEmpty()); // quiet when there is nothing

        // 23 hours after the first check is not yet a day, so no second fetch happens.
        rig.clock.advance(23 * 3600);
        updater.tick();
        QCOMPARE(checks(), 1);
        rig.clock.advance(3600);
        updater.tick();
        rig.settles();
        QCOMPARE(checks(), 2);

        // Off: no more checks, however long it waits.
        updater.setAutomaticallyChecksForUpdates(false);
        // Switching automatic checks off is stored in the defaults under this key as well as
        // stopping the schedule.
        QCOMPARE(rig.defaults.values.value(QStringLiteral("automaticallyChecksForUpdates")), QVariant(false));
        rig.clock.advance(7 * 24 * 3600);
        updater.tick();
        QCOMPARE(checks(), 2);
    }

    // Expected first check, counted from launch, for a date stored by a previous run. Checked 2
    // hours ago gives 24 − 2 = 22 hours. Checked 72 hours ago is overdue, but it still waits the
    // 60-second launch delay. A stored date 48 hours in the future is not trusted, and the check
    // falls a plain 24 hours after launch.
    void aRecentCheckFromTheLastRunIsRespected_data()
    {
        QTest::addColumn<int>("hoursAgo");
        QTest::addColumn<int>("firstCheckAfterSeconds");
        QTest::newRow("checked 2 hours ago") << 2 << 22 * 3600;
        QTest::newRow("checked 3 days ago: still a while after launch") << 72 << 60;
        QTest::newRow("clock set back: a check in the future") << -48 << 24 * 3600;
    }
    void aRecentCheckFromTheLastRunIsRespected()
    {
        QFETCH(int, hoursAgo);
        QFETCH(int, firstCheckAfterSeconds);
        UpdaterRig rig;
        // The date is stored as ISO text with milliseconds, the form the updater reads back from
        // its defaults.
        rig.defaults.setValue(QStringLiteral("lastUpdateCheckDate"),
                              rig.clock.now().addSecs(-hoursAgo * 3600).toString(Qt::ISODateWithMs));
        Updater &updater = rig.make();
        updater.start();
        // The due time is set by start() itself; no tick is needed to read it.
        QCOMPARE(updater.nextCheckDue(), rig.clock.now().addSecs(firstCheckAfterSeconds));
    }

    // With automaticallyDownloadsUpdates on, a background check downloads the package silently,
    // shows nothing, keeps it as pendingInstall, and installs it only when the application quits.
    void anAutomaticDownloadWaitsForQuitAndIsInstalledThen()
    {
        UpdaterRig rig;
        UpdaterRig::Release newer = release(QStringLiteral("0.2.0"));
        rig.publish({newer});
        rig.defaults.setValue(QStringLiteral("automaticallyDownloadsUpdates"), true);
        Updater &updater = rig.make();
        updater.checkForUpdatesInBackground();
        rig.settles();

        QVERIFY(rig.driver.shown.isEmpty());
        QVERIFY(rig.installer.installed.isEmpty());
        QCOMPARE(updater.phase(), Phase::idle);
        QVERIFY(!updater.pendingInstall().isEmpty());
        // The downloads folder holds exactly one file, and it is the pending package.
        QCOMPARE(rig.downloads(), QStringList{QFileInfo(updater.pendingInstall()).fileName()});

        updater.applicationWillQuit();
        // The install happens inside applicationWillQuit() without settling. The stored file name,
        // orvella_0.2.0.deb, differs from the served path, /orvella_0.2.0_amd64.deb.
        QCOMPARE(rig.installer.installed, QStringList{updater.downloadsDir() + QStringLiteral("/orvella_0.2.0.deb")});
        QCOMPARE(rig.installer.contents.first(), newer.package);
        QVERIFY(updater.pendingInstall().isEmpty());
        QVERIFY(rig.downloads().isEmpty());
    }

    void aPendingPackageChangedOnDiskIsNotInstalledAtQuit()
    {
        UpdaterRig rig;
        rig.publish({release(QStringLiteral("0.2.0"))});
        rig.defaults.setValue(QStringLiteral("automaticallyDownloadsUpdates"), true);
        Updater &updater = rig.make();
        updater.checkForUpdatesInBackground();
        rig.settles();
        QFile pending(updater.pendingInstall());
        QVERIFY(pending.open(QIODevice::ReadWrite));
        // Overwriting 8 bytes at offset 10 keeps the file's size, so only a check of its content
        // can notice the change. The changed package is then deleted rather than installed.
        pending.seek(10);
        pending.write("tampered");
        pending.close();

        updater.applicationWillQuit();
        QVERIFY(rig.installer.installed.isEmpty());
        QVERIFY(rig.downloads().isEmpty());
    }

    void aManualInstallUsesThePackageAlreadyDownloaded()
    {
        UpdaterRig rig;
        rig.publish({release(QStringLiteral("0.2.0"))});
        rig.defaults.setValue(QStringLiteral("automaticallyDownloadsUpdates"), true);
        Updater &updater = rig.make();
        updater.checkForUpdatesInBackground();
        rig.settles();
        // The number of package downloads is taken after the silent download, so the later
        // comparison shows that the manual install fetched it no more times.
        const int downloads = rig.server.count(QStringLiteral("/orvella_0.2.0_amd64.deb"));

        updater.checkForUpdates();
        rig.settles();
        rig.driver.choose(Choice::install);
        rig.settles();
        QCOMPARE(rig.server.count(QStringLiteral("/orvella_0.2.0_amd64.deb")), downloads);
        QCOMPARE(rig.installer.installed.size(), 1);
    }

    // In each row the package stays on disk and no relaunch is asked for. "unavailable" shows the
    // package path so the user can install it by hand, "cancelled" ends quietly on the install
    // step, and "failed" shows an error carrying the installer's own detail.
    void installerOutcomes_data()
    {
        QTest::addColumn<PackageInstaller::Outcome>("outcome");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("packageKept");
        QTest::newRow("no installer on this system")
            << PackageInstaller::Outcome::unavailable << "unavailable" << true;
        QTest::newRow("the user declined") << PackageInstaller::Outcome::cancelled << "installing" << true;
        QTest::newRow("the installer failed") << PackageInstaller::Outcome::failed << "error" << true;
    }
    void installerOutcomes()
    {
        QFETCH(PackageInstaller::Outcome, outcome);
        QFETCH(QString, last);
        QFETCH(bool, packageKept);
        UpdaterRig rig;
        rig.publish({release(QStringLiteral("0.2.0"))});
        rig.installer.outcome = outcome;
        rig.installer.detail = QStringLiteral("dpkg said no");
        Updater &updater = rig.make();
        QSignalSpy relaunch(&updater, &Updater::relaunchRequested);
        updater.checkForUpdates();
        rig.settles();
        rig.driver.choose(Choice::install);
        rig.settles();
        // The installer's outcome may reach the updater on a later event, so the phase is polled
        // until it is back to idle.
        QTRY_COMPARE(updater.phase(), Phase::idle);
        QVERIFY(rig.driver.visible().last().startsWith(last));
        if (last == QLatin1String("unavailable"))
            QCOMPARE(rig.driver.visible().last(), QStringLiteral("unavailable ") + rig.installer.installed.first());
        if (last == QLatin1String("error"))
            QVERIFY(rig.driver.lastError.contains(QLatin1String("dpkg said no")));
        // installed records the path the installer was given even when the install did not
        // succeed, so it can be used to look for the kept file.
        QCOMPARE(QFile::exists(rig.installer.installed.first()), packageKept);
        QCOMPARE(relaunch.size(), 0);
        QVERIFY(updater.canCheckForUpdates());
    }

    // Fault 0 serves nothing at the feed path, 1 serves an HTML page in place of the feed, and 2
    // points at a local port where nothing listens. Only a manual check shows the error.
    void feedFailuresAreShownOnlyWhenAskedFor_data()
    {
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("fault");
        QTest::newRow("asked, nothing there") << true << 0;
        QTest::newRow("asked, not a feed") << true << 1;
        QTest::newRow("asked, nothing listening") << true << 2;
        QTest::newRow("scheduled, nothing there") << false << 0;
        QTest::newRow("scheduled, not a feed") << false << 1;
    }
    void feedFailuresAreShownOnlyWhenAskedFor()
    {
        QFETCH(bool, asked);
        QFETCH(int, fault);
        UpdaterRig rig;
        if (fault == 1)
            rig.server.serve(QStringLiteral("/appcast.xml"), "<html>maintenance</html>", "text/html");
        if (fault == 2)
            rig.options.feedUrl = QUrl(QStringLiteral("http://127.0.0.1:9/appcast.xml"));
        Updater &updater = rig.make();
        if (asked)
            updater.checkForUpdates();
        else
            updater.checkForUpdatesInBackground();
        rig.settles();
        QCOMPARE(rig.driver.visible(), asked ? (QStringList{QStringLiteral("checking"), QStringLiteral("error")})
                                             : QStringList());
        QCOMPARE(updater.phase(), Phase::idle);
        // A failed check still counts for the daily schedule.
        QVERIFY(updater.lastUpdateCheckDate().has_value());
    }

    void cancellingStopsTheDownloadAndRemovesIt()
    {
        UpdaterRig rig;
        UpdaterRig::Release big = release(QStringLiteral("0.2.0"));
        // 32 MiB is far too large to finish before the next line runs, so the test can cancel
        // while the download is still under way.
        big.package = UpdaterRig::randomPackage(32 * 1024 * 1024);
        rig.publish({big});
        Updater &updater = rig.make();
        updater.checkForUpdates();
        rig.settles();
        rig.driver.choose(Choice::install);
        // The download starts as soon as install is chosen, without waiting for events.
        QCOMPARE(updater.phase(), Phase::downloading);
        rig.driver.cancel();
        // Cancelling takes effect at once: the phase is idle and the partial file is gone before
        // any event is processed.
        QCOMPARE(updater.phase(), Phase::idle);
        QVERIFY(rig.downloads().isEmpty());
        QVERIFY(updater.canCheckForUpdates());
        QVERIFY(rig.installer.installed.isEmpty());
    }

    // Notes fetched from a page lose the title, the script and the image. Heading and paragraph
    // become blocks separated by a blank line, so "<h1>0.2.0</h1><p>Smoother <img …>loops.</p>"
    // reads "0.2.0\n\nSmoother loops.".
    void releaseNotesFromAPageArePlainText()
    {
        UpdaterRig rig;
        UpdaterRig::Release newer = release(QStringLiteral("0.2.0"));
        newer.notesHtml.clear();
        newer.notesPath = QStringLiteral("/notes/0.2.0.html");
        rig.server.serve(newer.notesPath,
                         "<html><head><title>x</title><script>steal()</script></head><body><h1>0.2.0</h1>"
                         "<p>Smoother <img src=\"http://127.0.0.1:1/pixel.png\">loops.</p></body></html>",
                         "text/html; charset=utf-8");
        rig.publish({newer});
        Updater &updater = rig.make();
        updater.checkForUpdates();
        rig.settles();
        QCOMPARE(rig.driver.offer.releaseNotes, QStringLiteral("0.2.0\n\nSmoother loops."));
        // The image was never asked for.
        QCOMPARE(rig.server.requests,
                 (QList<QString>{QStringLiteral("/appcast.xml"), QStringLiteral("/notes/0.2.0.html")}));
    }

    void redirectsMustKeepToTheSameRule()
    {
        UpdaterRig rig;
        // The feed redirects to another host, one under the reserved .invalid name, and following
        // it must end in an error.
        rig.server.redirect(QStringLiteral("/appcast.xml"), "http://updates.invalid/appcast.xml");
        Updater &updater = rig.make();
        updater.checkForUpdates();
        rig.settles();
        QCOMPARE(rig.driver.visible().last(), QStringLiteral("error"));
    }

    // Without a public key the updater never offers updates: checking is off from the start, a
    // manual check shows only an error with no "checking" step, and the schedule sends no request.
    void aBuildWithoutKeyOffersNoUpdates()
    {
        UpdaterRig rig;
        rig.options.publicKey.clear();
        rig.publish({release(QStringLiteral("0.2.0"))});
        Updater &updater = rig.make();
        updater.start();
        QVERIFY(!updater.canCheckForUpdates());
        updater.checkForUpdates();
        QCOMPARE(rig.driver.visible(), QStringList{QStringLiteral("error")});
        rig.clock.advance(3600);
        updater.tick();
        QVERIFY(rig.server.requests.isEmpty());
    }

    void theControllerMirrorsCanCheckFromTheEventLoop()
    {
        UpdaterRig rig;
        rig.publish({release(QStringLiteral("0.2.0"))});
        // The driver is moved into the controller; the raw pointer stays usable only while the
        // controller lives.
        auto driver = std::make_unique<FakeUpdaterUserDriver>();
        FakeUpdaterUserDriver *fake = driver.get();
        // The controller builds its own Updater from the rig's services and options, so it does
        // not go through rig.make().
        UpdaterController controller(Updater::Services{rig.defaults, rig.clock, rig.paths, rig.verifier, rig.installer},
                                     rig.options, std::move(driver));
        QSignalSpy changes(&controller, &UpdaterController::canCheckForUpdatesChanged);
        // False until the first value arrives.
        QVERIFY(!controller.canCheckForUpdates());
        // The value reaches the controller through the event loop, hence QTRY_VERIFY.
        QTRY_VERIFY(controller.canCheckForUpdates());

        controller.checkForUpdates();
        QTRY_VERIFY(!controller.canCheckForUpdates());
        QTRY_COMPARE(fake->visible(), (QStringList{QStringLiteral("checking"), QStringLiteral("offer 0.2.0")}));
        QTRY_VERIFY(controller.canCheckForUpdates());
        // The three changes are false→true on arrival, true→false when the check starts, and
        // false→true when it settles on the offer.
        QCOMPARE(changes.size(), 3);
        // The schedule started with the controller.
        QVERIFY(controller.updater().nextCheckDue().isValid());
    }
};

QTEST_GUILESS_MAIN(UpdaterTest)
#include "tst_updater.moc"
