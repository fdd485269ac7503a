/*
 * Tests AboutSettingsView over a SettingsRig with no clips. A Pane builds the rig and shows a 600
 * by 900 view. open() replaces the view, so a test can change defaults first and then see them as
 * a newly opened pane would. Data rows cover the name and version fallbacks and the locale
 * formatting of the last check. Other tests check the notice's place in the layout, the updater
 * switches writing their defaults, the check button across a running check, and when the
 * last-checked label shows.
 */
#include "settings/SettingsRig.h"

#include "settings/AboutSettingsView.h"
#include "settings/SettingsSection.h"
#include "settings/ToggleSwitch.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace orvella;

namespace {

struct Pane
{
    SettingsRig rig{0};
    std::unique_ptr<AboutSettingsView> view;

    // The four fields are, in order as the tests use them, display name, name, version and notice.
    explicit Pane(const ApplicationInfo &info = {QStringLiteral("Orvella"), QStringLiteral("Orvella"),
                                                 QStringLiteral("0.1.0"), QStringLiteral("Copyright Halvbrook")})
    {
        open(info);
    }
    void open(const ApplicationInfo &info)
    {
        // Replacing the unique_ptr destroys the previous view, so accessors always reach the
        // newest pane.
        view = std::make_unique<AboutSettingsView>(rig.context(), info);
        view->resize(600, 900);
        view->show();
    }
};

} // namespace

// The About pane: what the build says, and the updater's settings and check.
class AboutPaneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theNameAndVersionFallBack_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("shownVersion");
        // The display name wins; an empty one falls back to the name, and then to "Orvella". An
        // empty version shows an em dash after "Version".
        QTest::newRow("display name first") << "Orvella Beta" << "orvella" << "0.2.0" << "Orvella Beta" << "Version 0.2.0";
        QTest::newRow("no display name") << "" << "orvella" << "0.2.0" << "orvella" << "Version 0.2.0";
        QTest::newRow("neither") << "" << "" << "0.2.0" << "Orvella" << "Version 0.2.0";
        QTest::newRow("no version") << "Orvella" << "" << "" << "Orvella" << "Version \u2014";
    }
    void theNameAndVersionFallBack()
    {
        QFETCH(QString, displayName);
        QFETCH(QString, name);
        QFETCH(QString, version);
        QFETCH(QString, shownName);
        QFETCH(QString, shownVersion);
        // No notice is given, so rows check only the name and version.
        Pane pane({displayName, name, version, {}});
        QCOMPARE(pane.view->nameLabel()->text(), shownName);
        QCOMPARE(pane.view->versionLabel()->text(), shownVersion);
    }

    void theBuildsOwnInfoHasANameAndVersion()
    {
        const ApplicationInfo info = ApplicationInfo::ofThisBuild();
        QVERIFY(!info.shownName().isEmpty());
        QCOMPARE(info.version, QStringLiteral(ORVELLA_VERSION));
    }

    void theNoticeEndsThePaneOnlyWhenThereIsOne()
    {
        Pane pane;
        QVERIFY(pane.view->noticeLabel());
        QCOMPARE(pane.view->noticeLabel()->text(), QStringLiteral("Copyright Halvbrook"));
        QVBoxLayout *stack = pane.view->stack();
        // With a notice, its label is the last widget in the pane's stack.
        QCOMPARE(stack->itemAt(stack->count() - 1)->widget(), pane.view->noticeLabel());

        // Reopened without a notice: there is no label, and the Details section ends the stack
        // instead.
        pane.open({QStringLiteral("Orvella"), {}, QStringLiteral("0.1.0"), {}});
        QVERIFY(!pane.view->noticeLabel());
        stack = pane.view->stack();
        auto *last = qobject_cast<SettingsSection *>(stack->itemAt(stack->count() - 1)->widget());
        QVERIFY(last);
        QCOMPARE(last->title(), QStringLiteral("Details"));
    }

    void theOperatingSystemRowNamesTheSystemAndItsVersion()
    {
        Pane pane;
        // Expects the system name and major version of the machine the tests run on, and the
        // version must be selectable by mouse.
        QCOMPARE(pane.view->systemNameLabel()->text(), QStringLiteral("Debian GNU/Linux"));
        QVERIFY2(pane.view->systemVersionLabel()->text().startsWith(QStringLiteral("Version 12")),
                 qPrintable(pane.view->systemVersionLabel()->text()));
        QVERIFY(pane.view->systemVersionLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    // Checks off disables the download switch and keeps its value; both
    // write the updater's own settings.
    void theDownloadSwitchFollowsTheCheckSwitch()
    {
        Pane pane;
        // The value is set before reopening because the view reads it when it is built. Checks are
        // never set, yet start on.
        pane.rig.defaults.setValue(QStringLiteral("automaticallyDownloadsUpdates"), true);
        pane.open({QStringLiteral("Orvella"), {}, QStringLiteral("0.1.0"), {}});
        ToggleSwitch *checks = pane.view->automaticChecksSwitch();
        ToggleSwitch *downloads = pane.view->automaticDownloadsSwitch();
        QVERIFY(checks->isChecked());
        QVERIFY(downloads->isChecked());
        QVERIFY(downloads->isEnabled());

        // Turning checks off writes false, disables the download switch and leaves its stored true
        // alone.
        checks->click();
        QCOMPARE(pane.rig.defaults.value(QStringLiteral("automaticallyChecksForUpdates")), QVariant(false));
        QVERIFY(!checks->isChecked());
        QVERIFY(!downloads->isEnabled());
        QVERIFY(downloads->isChecked());
        QCOMPARE(pane.rig.defaults.value(QStringLiteral("automaticallyDownloadsUpdates")), QVariant(true));

        checks->click();
        QVERIFY(downloads->isEnabled());
        // Once checks are back on, the download switch writes its own value again.
        downloads->click();
        QCOMPARE(pane.rig.defaults.value(QStringLiteral("automaticallyDownloadsUpdates")), QVariant(false));
    }

    // "Check for Updates…" waits until the updater can check, starts a check
    // with the updater's own dialogs, and is off while it runs.
    void theCheckButtonFollowsTheUpdatersReadiness()
    {
        Pane pane;
        QPushButton *check = pane.view->checkButton();
        // Off at first; it turns on once the updater reports it can check.
        QVERIFY(!check->isEnabled());
        QTRY_VERIFY(check->isEnabled());

        // The check against an address where nothing listens can end before a
        // poll would see the button off: look at it as each change arrives.
        bool seenOff = false;
        // The check button is the connection's context, so the lambda goes away with it. The
        // lambda notes whether the button was ever off when a change arrived.
        QObject::connect(&pane.rig.updates, &UpdaterController::canCheckForUpdatesChanged, check,
                         [&seenOff, check] { seenOff = seenOff || !check->isEnabled(); });
        QTest::mouseClick(check, Qt::LeftButton);
        // The first dialog the check shows is the "checking" one.
        QCOMPARE(pane.rig.updateDialogs->visible().value(0), QStringLiteral("checking"));
        QTRY_VERIFY(seenOff);
        // The feed is not served: the check ends, and the button comes back.
        QTRY_VERIFY_WITH_TIMEOUT(check->isEnabled(), 10000);
    }

    void lastCheckedShowsOnlyAfterACheck()
    {
        Pane pane;
        QVERIFY(pane.view->lastCheckedLabel()->isHidden());

        const QDateTime when(QDate(2026, 3, 5), QTime(14, 7), Qt::UTC);
        // Stored as an ISO string with milliseconds, as the view reads it back when it is built.
        pane.rig.defaults.setValue(QStringLiteral("lastUpdateCheckDate"), when.toString(Qt::ISODateWithMs));
        pane.open({QStringLiteral("Orvella"), {}, QStringLiteral("0.1.0"), {}});
        QVERIFY(!pane.view->lastCheckedLabel()->isHidden());
        QCOMPARE(pane.view->lastCheckedLabel()->text(),
                 AboutSettingsView::lastCheckedText(when, pane.view->locale()));
    }

    void theLastCheckIsWrittenShortInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        // Short date and time per locale: for 5 March 2026 at 14:07, US English gives 3/5/26 2:07
        // PM and German gives 05.03.26 14:07.
        QTest::newRow("English") << "en_US" << "Last checked 3/5/26 2:07 PM";
        QTest::newRow("German") << "de_DE" << "Last checked 05.03.26 14:07";
    }
    void theLastCheckIsWrittenShortInTheUsersLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        // Local time, so the formatted hour is 14 whatever the machine's time zone.
        const QDateTime when(QDate(2026, 3, 5), QTime(14, 7), Qt::LocalTime);
        QCOMPARE(AboutSettingsView::lastCheckedText(when, QLocale(locale)), text);
    }
};

QTEST_MAIN(AboutPaneTest)
#include "tst_about_pane.moc"
