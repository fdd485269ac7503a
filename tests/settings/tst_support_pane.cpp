/*
 * Checks the Support pane's ticket form against a SettingsRig whose fake backend records requests
 * and can delay, script or intercept answers. The Pane helper owns a fresh rig for each test;
 * open() builds and shows the view, type() fills the form, and tickets() returns the recorded
 * POSTs to the ticket path. The tests cover the signed-out and signed-in layouts, the rule that
 * enables the send button, the success and failure flows, the message length cap, and a pane
 * destroyed while a request is still in flight.
 */
#include "settings/SettingsRig.h"

#include "account/SupportTicketModel.h"
#include "settings/ActivityIndicator.h"
#include "settings/SettingsCaption.h"
#include "settings/SupportSettingsView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace orvella;
using Answer = FakeBackend::Answer;

namespace {

// Upper bound for the QTRY waits on backend answers; those waits return as soon as their condition
// holds, so this limit only matters when a test fails.
constexpr int networkBoundMs = 10000;

struct Pane
{
    // Declared before view, so the view is destroyed before the rig whose context it was built
    // from.
    SettingsRig rig{0};
    std::unique_ptr<SupportSettingsView> view;

    void open()
    {
        // Each call builds a new view from the same rig, so a reopened pane sees the same backend
        // and account.
        view = std::make_unique<SupportSettingsView>(rig.context());
        view->resize(600, 800);
        view->show();
    }
    void type(const QString &email, const QString &message)
    {
        // An empty address skips the field entirely, which is how signed-in tests write where the
        // field is hidden. The address is typed key by key, while the message is set in one step.
        if (!email.isEmpty())
            QTest::keyClicks(view->emailField(), email);
        view->messageEditor()->setPlainText(message);
    }
    // Filters the backend's recorded requests by method and path.
    QList<FakeBackend::Request> tickets() const { return rig.backend.requestsTo("POST", QStringLiteral("/support/tickets")); }
};

} // namespace

// The Support pane over the ticket form and a local backend.
class SupportPaneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutAsksForAnAddress()
    {
        Pane pane;
        pane.open();
        QVERIFY(pane.view->emailField()->isVisible());
        QCOMPARE(pane.view->emailField()->placeholderText(), QStringLiteral("Email"));
        QVERIFY(pane.view->emailCaption()->isVisible());
        QCOMPARE(pane.view->emailCaption()->text(),
                 QStringLiteral("Replies go to this address. Use your Orvella account email to link the request to your account."));
        QVERIFY(!pane.view->sendingAsLabel()->isVisible());
        QCOMPARE(pane.view->versionsCaption()->text(),
                 QStringLiteral("Your app and Debian GNU/Linux versions are sent with the request to help us reproduce issues."));
        QVERIFY(!pane.view->sendButton()->isEnabled());
        QVERIFY(!pane.view->sendingIndicator()->isVisible());
        QVERIFY(!pane.view->sentView()->isVisible());
    }

    // Ten characters that are not blank and an address with "@" anywhere.
    void whenTheButtonIsEnabled_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("enabled");
        // Only non-blank characters count, so nine digits padded with spaces stay disabled while
        // ten are enough. "@" on its own passes because the address only has to contain one.
        QTest::newRow("nine characters in spaces") << "a@b" << "   123456789   " << false;
        QTest::newRow("ten characters") << "a@b" << " 1234567890 " << true;
        QTest::newRow("an address without @") << "ada.example.com" << "1234567890" << false;
        QTest::newRow("only @") << "@" << "1234567890" << true;
    }
    void whenTheButtonIsEnabled()
    {
        QFETCH(QString, email);
        QFETCH(QString, message);
        Pane pane;
        pane.open();
        pane.type(email, message);
        QTEST(pane.view->sendButton()->isEnabled(), "enabled");
    }

    void sendingShowsProgressThenTheConfirmation()
    {
        Pane pane;
        pane.open();
        // Delays the answer by 300 ms so the disabled button and the spinner can be seen straight
        // after the click.
        pane.rig.backend.delay("POST", QStringLiteral("/support/tickets"), 300);
        pane.type(QStringLiteral("  ada@example.com "), QStringLiteral("The wallpaper stops after a while."));
        pane.view->sendButton()->click();
        QVERIFY(!pane.view->sendButton()->isEnabled());
        QVERIFY(pane.view->sendingIndicator()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(pane.view->sentView()->isVisible(), networkBoundMs);
        QVERIFY(!pane.view->formView()->isVisible());
        QCOMPARE(pane.tickets().size(), 1);
        const QJsonObject body = pane.tickets().first().json();
        // The address is sent trimmed, while the field keeps the spaces the user typed.
        QCOMPARE(body.value(QStringLiteral("email")).toString(), QStringLiteral("ada@example.com"));
        QCOMPARE(body.value(QStringLiteral("message")).toString(), QStringLiteral("The wallpaper stops after a while."));
        // A signed-out ticket carries no Authorization header.
        QVERIFY(!pane.tickets().first().hasHeader("Authorization"));

        // Another message starts empty, from the same address.
        pane.view->sendAnotherButton()->click();
        QVERIFY(pane.view->formView()->isVisible());
        QVERIFY(pane.view->messageEditor()->toPlainText().isEmpty());
        QCOMPARE(pane.view->emailField()->text(), QStringLiteral("  ada@example.com "));
        QVERIFY(!pane.view->sendButton()->isEnabled());
    }

    void aFailureKeepsTheMessage()
    {
        Pane pane;
        pane.open();
        // Scripts a 429 answer; the pane shows its own message instead of the server's text.
        pane.rig.backend.script("POST", QStringLiteral("/support/tickets"),
                                {Answer::json(429, R"({"message":"slow down"})")});
        pane.type(QStringLiteral("a@b"), QStringLiteral("Please help with the lock screen."));
        pane.view->sendButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(pane.view->errorLabel()->isVisible(), networkBoundMs);
        QCOMPARE(pane.view->errorLabel()->text(), QStringLiteral("Too many attempts. Wait a minute and try again."));
        QCOMPARE(pane.view->messageEditor()->toPlainText(), QStringLiteral("Please help with the lock screen."));
        QVERIFY(pane.view->sendButton()->isEnabled());
        QVERIFY(!pane.view->sentView()->isVisible());
    }

    void aPasteBeyondTheLimitIsCut()
    {
        Pane pane;
        pane.open();
        // Pasting 4500 characters is cut to 4000, both in the editor and in the model.
        pane.view->messageEditor()->setPlainText(QString(4500, QLatin1Char('x')));
        QCOMPARE(pane.view->messageEditor()->toPlainText().size(), 4000);
        QCOMPARE(pane.view->model()->message().size(), 4000);
        // Typing at the limit adds nothing.
        pane.view->messageEditor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(pane.view->messageEditor(), QStringLiteral("yz"));
        QCOMPARE(pane.view->messageEditor()->toPlainText(), QString(4000, QLatin1Char('x')));
    }

    void signedInSendsAsTheAccount()
    {
        Pane pane;
        pane.rig.signIn();
        pane.open();
        QVERIFY(pane.view->sendingAsLabel()->isVisible());
        // A signed-in user sees the account's name and address instead of an address field.
        QCOMPARE(pane.view->sendingAsLabel()->text(), QStringLiteral("Sending as Ada (ada@example.com)"));
        QVERIFY(!pane.view->emailField()->isVisible());
        QVERIFY(!pane.view->emailCaption()->isVisible());
        pane.type({}, QStringLiteral("Signed in and writing."));
        QVERIFY(pane.view->sendButton()->isEnabled());
        pane.view->sendButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(pane.view->sentView()->isVisible(), networkBoundMs);
        // A signed-in ticket leaves out the address and carries a Bearer token instead.
        QVERIFY(!pane.tickets().first().json().contains(QStringLiteral("email")));
        QVERIFY(pane.tickets().first().header("Authorization").startsWith("Bearer "));
    }

    // Just restored at launch, the user is not known yet: the address field
    // shows, but the ticket still goes with the account and without an address.
    void signedInWithoutAKnownUser()
    {
        Pane pane;
        // Answers /auth/me with 500 so the user is never loaded; returning nullopt leaves every
        // other request to the backend's usual answers.
        pane.rig.backend.handler = [](const FakeBackend::Request &request) -> std::optional<Answer> {
            if (request.path == QLatin1String("/auth/me"))
                return Answer::json(500, R"({"message":"later"})");
            return std::nullopt;
        };
        pane.rig.signIn();
        QCOMPARE(pane.rig.auth.phase(), AuthPhase::signedIn);
        QVERIFY(!pane.rig.auth.user());
        pane.open();
        // Lets the account fetch finish, and the user still stays unknown afterwards.
        pane.rig.settleAccount();
        QVERIFY(!pane.rig.auth.user());
        QVERIFY(pane.view->emailField()->isVisible());
        QVERIFY(!pane.view->sendingAsLabel()->isVisible());
        pane.type({}, QStringLiteral("Who am I to you?"));
        // Even though the address field is shown and left empty, sending is enabled because the
        // session is signed in.
        QVERIFY(pane.view->sendButton()->isEnabled());
        pane.view->sendButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(pane.view->sentView()->isVisible(), networkBoundMs);
        QVERIFY(!pane.tickets().first().json().contains(QStringLiteral("email")));
        QVERIFY(pane.tickets().first().hasHeader("Authorization"));
    }

    void signingInElsewhereSwapsTheAddressForTheAccount()
    {
        Pane pane;
        pane.open();
        QVERIFY(pane.view->emailField()->isVisible());
        // Signing in after the pane is open must swap the address field for the account label
        // straight away.
        pane.rig.signIn();
        QVERIFY(pane.view->sendingAsLabel()->isVisible());
        QVERIFY(!pane.view->emailField()->isVisible());
    }

    // The form is the pane's: closing the pane while a message is on its way
    // must leave the answer with nothing to write into.
    void closingThePaneWhileSending()
    {
        Pane pane;
        pane.open();
        pane.rig.backend.delay("POST", QStringLiteral("/support/tickets"), 200);
        pane.type(QStringLiteral("a@b"), QStringLiteral("Sent, then the window moved on."));
        pane.view->sendButton()->click();
        // Destroys the view while its 200 ms delayed request is still waiting for an answer.
        pane.view.reset();
        // A second form sends after the first; its answer comes after the first one's.
        pane.open();
        pane.type(QStringLiteral("a@b"), QStringLiteral("And a second message."));
        pane.view->sendButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(pane.view->sentView()->isVisible(), networkBoundMs);
        // Both requests reached the backend; closing the first pane did not withdraw its ticket,
        // and its answer found no form to write into.
        QCOMPARE(pane.tickets().size(), 2);
    }
};

QTEST_MAIN(SupportPaneTest)
#include "tst_support_pane.moc"
