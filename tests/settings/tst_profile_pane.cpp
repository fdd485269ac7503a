/*
 * Tests the Profile settings pane against the rig's account manager, a scripted fake backend and a
 * fake browser. A test scripts answers for backend routes, optionally signs in through the rig,
 * then opens the view. It waits with settleAccount for outstanding account work, then checks which
 * of the signed-out, waiting and signed-in views show, along with the session rows and the error
 * label. Backend traffic is checked by counting requests per method and path. The data-driven
 * tests at the end call the static text helpers directly: the avatar initial, a session's detail
 * line, and relative times against a fixed now.
 */
#include "settings/SettingsRig.h"

#include "settings/ProfileSettingsView.h"
#include "settings/RelativeDateText.h"
#include "settings/SessionRow.h"
#include "settings/SettingsSection.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QUrlQuery>
#include <QtTest>

using namespace orvella;
using Answer = FakeBackend::Answer;

namespace {

// Puts the sessions under a sessions key and serialises them compactly, giving the body the
// scripted GET answers return.
QByteArray sessionsJson(const QList<QJsonObject> &sessions)
{
    QJsonArray list;
    for (const QJsonObject &session : sessions)
        list.append(session);
    return QJsonDocument(QJsonObject{{QStringLiteral("sessions"), list}}).toJson(QJsonDocument::Compact);
}

// Every field except id, kind and current is fixed. The device name is the id plus " device",
// which the row-name checks rely on.
QJsonObject session(const QString &id, const QString &kind, bool current)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("kind"), kind},
                       {QStringLiteral("deviceName"), id + QStringLiteral(" device")},
                       {QStringLiteral("os"), QStringLiteral("Debian GNU/Linux 12")},
                       {QStringLiteral("appVersion"), QStringLiteral("1.4.2")},
                       {QStringLiteral("ip"), QStringLiteral("127.0.0.1")},
                       {QStringLiteral("createdAt"), QStringLiteral("2025-02-01T09:00:00Z")},
                       {QStringLiteral("lastSeenAt"), QStringLiteral("2025-03-01T09:25:00Z")},
                       {QStringLiteral("current"), current}};
}

struct Pane
{
    SettingsRig rig{0};
    // Created only by open(), so tests can script the backend and sign in before the pane first
    // asks for anything.
    std::unique_ptr<ProfileSettingsView> view;

    void open()
    {
        view = std::make_unique<ProfileSettingsView>(rig.context());
        view->resize(600, 800);
        view->show();
    }
    QStringList rowNames() const
    {
        QStringList names;
        for (SessionRow *row : view->sessionRows())
            names.append(row->nameLabel()->text());
        return names;
    }
};

// Fills in the fields the detail-line rows vary, plus a fixed id and device name.
RemoteSession remote(const QString &kind, const QString &os, const QString &appVersion, const QDateTime &lastSeen)
{
    RemoteSession session;
    session.id = QStringLiteral("s");
    session.kind = kind;
    session.deviceName = QStringLiteral("Box");
    session.os = os;
    session.appVersion = appVersion;
    session.lastSeenAt = lastSeen;
    return session;
}

} // namespace

// The Profile pane over the account manager and a local backend.
class ProfilePaneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutShowsTheInvitationOnly()
    {
        Pane pane;
        pane.open();
        QVERIFY(pane.view->signedOutView()->isVisible());
        QVERIFY(!pane.view->waitingView()->isVisible());
        QVERIFY(!pane.view->signedInView()->isVisible());
        QVERIFY(!pane.view->sessionsSection()->isVisible());
        QVERIFY(!pane.view->errorLabel()->isVisible());
        QCOMPARE(pane.view->signInCaption()->text(),
                 QStringLiteral("Opens orvella.example in your browser. You come back here automatically once you approve."));
        // Opening the pane signed out asks the backend nothing.
        QCoreApplication::processEvents();
        QVERIFY(pane.rig.backend.requests.isEmpty());
    }

    void theBrowserSignInCanBeRepeatedOrCancelled()
    {
        Pane pane;
        pane.open();
        pane.view->signInButton()->click();
        QCOMPARE(pane.rig.browser.opened.size(), 1);
        QVERIFY(pane.view->waitingView()->isVisible());
        QVERIFY(!pane.view->signedOutView()->isVisible());
        // The sign-in state is kept to show that opening the browser again makes a new one.
        const QString firstState = pane.rig.auth.pending()->state;

        pane.view->openBrowserAgainButton()->click();
        QCOMPARE(pane.rig.browser.opened.size(), 2);
        QVERIFY(pane.rig.auth.pending()->state != firstState);
        // The reopened URL carries the new state in its query.
        QCOMPARE(QUrlQuery(pane.rig.browser.opened.last()).queryItemValue(QStringLiteral("state")),
                 pane.rig.auth.pending()->state);

        pane.view->cancelButton()->click();
        QCOMPARE(pane.rig.auth.phase(), AuthPhase::signedOut);
        QVERIFY(pane.view->signedOutView()->isVisible());
        QVERIFY(!pane.view->waitingView()->isVisible());
    }

    void signedInListsTheSessions()
    {
        Pane pane;
        const QByteArray three = sessionsJson({session(QStringLiteral("here"), QStringLiteral("desktop"), true),
                                               session(QStringLiteral("web"), QStringLiteral("web"), false),
                                               session(QStringLiteral("laptop"), QStringLiteral("desktop"), false)});
        // Two answers are scripted because the list is fetched at sign-in and again when the pane
        // opens.
        pane.rig.backend.script("GET", QStringLiteral("/auth/sessions"), {Answer::json(200, three), Answer::json(200, three)});
        pane.rig.signIn();
        pane.open();
        // Opening the pane refreshes the profile once more.
        pane.rig.settleAccount();
        QCOMPARE(pane.rig.backend.count("GET", QStringLiteral("/auth/sessions")), 2);

        QVERIFY(pane.view->signedInView()->isVisible());
        QCOMPARE(pane.view->avatarLabel()->text(), QStringLiteral("A"));
        QCOMPARE(pane.view->nameLabel()->text(), QStringLiteral("Ada"));
        QCOMPARE(pane.view->emailLabel()->text(), QStringLiteral("ada@example.com"));
        QVERIFY(pane.view->sessionsSection()->isVisible());
        QCOMPARE(pane.rowNames(), (QStringList{QStringLiteral("here device"), QStringLiteral("web device"),
                                               QStringLiteral("laptop device")}));
        const QList<SessionRow *> rows = pane.view->sessionRows();
        // Only this computer's row has the badge, and only the others can be signed out.
        QVERIFY(rows.at(0)->badge() && rows.at(0)->badge()->text() == QStringLiteral("This computer"));
        QVERIFY(!rows.at(0)->signOutButton());
        QVERIFY(!rows.at(1)->badge() && rows.at(1)->signOutButton());
        // A web session gets the globe symbol and a desktop one the laptop symbol.
        QCOMPARE(SessionRow::symbol(rows.at(1)->session()), QStringLiteral("globe"));
        QCOMPARE(SessionRow::symbol(rows.at(2)->session()), QStringLiteral("laptopcomputer"));
        QCOMPARE(rows.at(2)->detailLabel()->text(),
                 QStringLiteral("Orvella 1.4.2 \u00b7 Debian GNU/Linux 12 \u00b7 active 5 minutes ago"));
        QVERIFY(pane.view->signOutOthersButton()->isVisible());
        QVERIFY(pane.view->refreshButton()->isEnabled());
        QVERIFY(!pane.view->loadingSessionsRow()->isVisible());

        // One session signed out: the backend hears of it and the list is reloaded.
        pane.rig.backend.script("DELETE", QStringLiteral("/auth/sessions/web"), {Answer::empty(204)});
        rows.at(1)->signOutButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(pane.rig.backend.count("DELETE", QStringLiteral("/auth/sessions/web")), 1, 10000);
        // The DELETE is followed by a reload, which is the third GET of the list.
        QTRY_COMPARE_WITH_TIMEOUT(pane.rig.backend.count("GET", QStringLiteral("/auth/sessions")), 3, 10000);
        pane.rig.settleAccount();
    }

    void signingOutAllOthersLeavesThisComputer()
    {
        Pane pane;
        pane.rig.signIn();
        pane.open();
        pane.rig.settleAccount();
        // The backend's unscripted answer must give more than one session for the button to have
        // work to do.
        QVERIFY(pane.view->sessionRows().size() > 1);
        pane.view->signOutOthersButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(pane.rig.backend.count("DELETE", QStringLiteral("/auth/sessions")), 1, 10000);
        // Waits until the reloaded list is down to one row and no load is running.
        QTRY_VERIFY_WITH_TIMEOUT(pane.view->sessionRows().size() == 1 && !pane.rig.auth.isLoadingSessions(), 10000);
        QVERIFY(pane.view->sessionRows().first()->session().current);
        QVERIFY(!pane.view->sessionRows().first()->signOutButton());
        QVERIFY(!pane.view->signOutOthersButton()->isVisible());
    }

    // While a refresh runs: an empty list gives way to the loading row; a
    // list already there stays. Refresh waits either way.
    void loadingSessions_data()
    {
        QTest::addColumn<bool>("haveSessions");
        QTest::newRow("nothing yet") << false;
        QTest::newRow("a list already") << true;
    }
    void loadingSessions()
    {
        QFETCH(bool, haveSessions);
        Pane pane;
        if (!haveSessions)
            pane.rig.backend.script("GET", QStringLiteral("/auth/sessions"), {Answer::json(200, sessionsJson({}))});
        pane.rig.signIn();
        // Delaying the profile request keeps the refresh started by opening the pane in flight
        // while the checks below run.
        pane.rig.backend.delay("GET", QStringLiteral("/auth/me"), 400);
        pane.open();
        QVERIFY(pane.rig.auth.isLoadingSessions());
        QCOMPARE(pane.view->loadingSessionsRow()->isVisible(), !haveSessions);
        QCOMPARE(pane.view->sessionRows().isEmpty(), !haveSessions);
        // Refresh stays disabled while a load runs, in both cases.
        QVERIFY(!pane.view->refreshButton()->isEnabled());
        pane.rig.settleAccount();
        QVERIFY(pane.view->refreshButton()->isEnabled());
        QVERIFY(!pane.view->loadingSessionsRow()->isVisible());
    }

    void aLoneCurrentSessionCannotBeSignedOutHere()
    {
        Pane pane;
        // The same single current session answers both fetches, at sign-in and when the pane
        // opens.
        pane.rig.backend.script("GET", QStringLiteral("/auth/sessions"),
                                {Answer::json(200, sessionsJson({session(QStringLiteral("here"), QStringLiteral("desktop"), true)})),
                                 Answer::json(200, sessionsJson({session(QStringLiteral("here"), QStringLiteral("desktop"), true)}))});
        pane.rig.signIn();
        pane.open();
        pane.rig.settleAccount();
        QCOMPARE(pane.view->sessionRows().size(), 1);
        QVERIFY(!pane.view->sessionRows().first()->signOutButton());
        QVERIFY(!pane.view->signOutOthersButton()->isVisible());
    }

    // The red text stays until a refresh succeeds.
    void anErrorShowsUntilTheNextSuccess()
    {
        Pane pane;
        pane.rig.signIn();
        pane.rig.backend.script("GET", QStringLiteral("/auth/sessions"),
                                {Answer::json(500, R"({"message":"The session store is resting."})")});
        pane.open();
        pane.rig.settleAccount();
        QVERIFY(pane.view->errorLabel()->isVisible());
        QCOMPARE(pane.view->errorLabel()->text(), QStringLiteral("The session store is resting."));
        // The error text is drawn in this red.
        QCOMPARE(pane.view->errorLabel()->palette().color(QPalette::WindowText), QColor(0xff, 0x3b, 0x30));
        pane.view->refreshButton()->click();
        // The one scripted failure is used up, so this refresh is expected to succeed and hide the
        // label.
        pane.rig.settleAccount();
        QVERIFY(!pane.view->errorLabel()->isVisible());
    }

    void signOutReturnsToTheInvitation()
    {
        Pane pane;
        pane.rig.signIn();
        pane.open();
        pane.rig.settleAccount();
        pane.view->signOutButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(pane.rig.auth.phase() == AuthPhase::signedOut, 10000);
        QVERIFY(pane.view->signedOutView()->isVisible());
        QVERIFY(!pane.view->sessionsSection()->isVisible());
        // Signing out posts once to the logout route.
        QCOMPARE(pane.rig.backend.count("POST", QStringLiteral("/auth/logout")), 1);
    }

    void avatarInitial_data()
    {
        QTest::addColumn<bool>("hasUser");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        // The initial is the uppercased first character of the name. It keeps a following
        // combining mark and a whole surrogate pair; no user, or an empty name, gives ?.
        QTest::newRow("no user") << false << QString() << QStringLiteral("?");
        QTest::newRow("an empty name") << true << QString() << QStringLiteral("?");
        QTest::newRow("lower case") << true << QStringLiteral("ada") << QStringLiteral("A");
        QTest::newRow("accented") << true << QStringLiteral("\u00e9mile") << QStringLiteral("\u00c9");
        QTest::newRow("letter and combining accent") << true << QStringLiteral("e\u0301mile") << QStringLiteral("E\u0301");
        QTest::newRow("outside the basic plane") << true << QStringLiteral("\U0001D4D0da") << QStringLiteral("\U0001D4D0");
    }
    void avatarInitial()
    {
        QFETCH(bool, hasUser);
        QFETCH(QString, name);
        std::optional<RemoteUser> user;
        if (hasUser)
            user = RemoteUser{QStringLiteral("u"), QStringLiteral("x@example.com"), name};
        QTEST(ProfileSettingsView::avatarInitial(user), "initial");
    }

    void detailLine_data()
    {
        const QDateTime now(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("os");
        QTest::addColumn<QString>("appVersion");
        QTest::addColumn<QDateTime>("lastSeen");
        QTest::addColumn<QString>("text");
        // Desktop sessions show the app version, or ? when it is empty. Any kind other than the
        // exact lowercase desktop, such as Desktop, reads as Website, which shows no version. An
        // empty OS reads Unknown OS.
        QTest::newRow("desktop") << "desktop" << "Debian GNU/Linux 12" << "1.4.2" << now.addSecs(-300)
                                 << "Orvella 1.4.2 \u00b7 Debian GNU/Linux 12 \u00b7 active 5 minutes ago";
        QTest::newRow("desktop without a version") << "desktop" << "macOS 14.5" << "" << now.addSecs(-3600)
                                                   << "Orvella ? \u00b7 macOS 14.5 \u00b7 active 1 hour ago";
        QTest::newRow("website without a system") << "web" << "" << "1.4.2" << now.addDays(-1)
                                                  << "Website \u00b7 Unknown OS \u00b7 active yesterday";
        QTest::newRow("any other kind is a website") << "Desktop" << "iOS" << "" << now
                                                     << "Website \u00b7 iOS \u00b7 active now";
    }
    void detailLine()
    {
        QFETCH(QString, kind);
        QFETCH(QString, os);
        QFETCH(QString, appVersion);
        QFETCH(QDateTime, lastSeen);
        const QDateTime now(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
        QTEST(SessionRow::detailText(remote(kind, os, appVersion, lastSeen), now, QLocale(QLocale::English)), "text");
    }

    void relativeTimes_data()
    {
        const QDateTime now(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        const QLocale english(QLocale::English);
        // Whole units are cut, not rounded: 359 seconds is 5 minutes. One unit back reads as
        // yesterday, last week, last month or last year.
        QTest::newRow("this instant") << now << english << "now";
        QTest::newRow("one second") << now.addSecs(-1) << english << "1 second ago";
        QTest::newRow("seconds") << now.addSecs(-45) << english << "45 seconds ago";
        QTest::newRow("one minute") << now.addSecs(-60) << english << "1 minute ago";
        QTest::newRow("minutes, cut") << now.addSecs(-359) << english << "5 minutes ago";
        QTest::newRow("hours") << now.addSecs(-3 * 3600) << english << "3 hours ago";
        QTest::newRow("a day") << now.addDays(-1) << english << "yesterday";
        QTest::newRow("days") << now.addDays(-6) << english << "6 days ago";
        QTest::newRow("a week") << now.addDays(-7) << english << "last week";
        QTest::newRow("weeks") << now.addDays(-20) << english << "2 weeks ago";
        QTest::newRow("a month") << now.addMonths(-1) << english << "last month";
        QTest::newRow("months") << now.addMonths(-5) << english << "5 months ago";
        QTest::newRow("a year") << now.addYears(-1) << english << "last year";
        QTest::newRow("years") << now.addYears(-3).addDays(-2) << english << "3 years ago";
        QTest::newRow("later today") << now.addSecs(2 * 3600) << english << "in 2 hours";
        QTest::newRow("tomorrow") << now.addDays(1) << english << "tomorrow";
        // A clock that runs ahead of the server's by a moment.
        QTest::newRow("a moment ahead") << now.addMSecs(400) << english << "now";
        // 1200 years shows the locale's digit grouping, which is a dot in German.
        QTest::newRow("the locale's digits") << now.addYears(-1200) << QLocale(QLocale::German)
                                             << QStringLiteral("1.200 years ago");
    }
    void relativeTimes()
    {
        QFETCH(QDateTime, date);
        QFETCH(QLocale, locale);
        const QDateTime now(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
        // The same fixed now as the data rows, so each offset lands exactly.
        QTEST(RelativeDateText::format(date, now, locale), "text");
    }
};

QTEST_MAIN(ProfilePaneTest)
#include "tst_profile_pane.moc"
