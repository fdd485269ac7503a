/*
 * Drives SupportTicketModel through a TicketRig that joins it to an AuthManager on AccountRig's
 * fake backend, signed out or signed in. The tests cover several points: when the form may send,
 * and how the message is trimmed and capped in user-perceived characters. They also cover what the
 * POST to /support/tickets carries in each sign-in state, and how the sending flag, didSend and
 * the error move across a send.
 */
#include "AccountRig.h"

#include "account/AuthManager.h"
#include "account/SupportTicketModel.h"
#include "fakes/FakeWebBrowser.h"

#include <QtTest>

using namespace orvella;
using Answer = FakeBackend::Answer;

namespace {

struct TicketRig : AccountRig
{
    // defaults and browser are declared before auth and form, so they already exist when these
    // initializers pass them on.
    TicketRig()
        : auth(AuthManager::Services{api, refresher, keychain, defaults, clock, browser, backend.baseUrl(),
                                     QStringLiteral("box")})
        , form(api, auth)
    {
    }
    void signIn()
    {
        AccountRig::signIn();
        defaults.setValue(QStringLiteral("hasSavedSignIn"), true); // as a sign-in leaves it
        QCoro::waitFor(auth.restoreSession());
        QCOMPARE(auth.phase(), AuthPhase::signedIn);
    }
    // Only the POSTs to the ticket endpoint from the fake backend's record.
    QList<FakeBackend::Request> tickets() const { return backend.requestsTo("POST", QStringLiteral("/support/tickets")); }

    FakeUserDefaults defaults;
    FakeWebBrowser browser;
    AuthManager auth;
    SupportTicketModel form;
};

} // namespace

class SupportTicketTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void canSend_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("canSend");
        // Ten characters wrapped in blanks and a newline; the first two rows show the blanks are
        // trimmed before counting.
        const QString ten = QStringLiteral("  0123456789 \n");
        QTest::newRow("9 characters inside blanks") << "   012345678  \n" << "a@b" << false << false;
        QTest::newRow("10 characters inside blanks") << ten << "a@b" << false << true;
        // Ten user-perceived characters, twenty UTF-16 units.
        QTest::newRow("emoji count once") << QString(QStringLiteral("\U0001F600")).repeated(9) << "a@b" << false << false;
        QTest::newRow("address without @") << ten << "ada.example.com" << false << false;
        // A lone @ is accepted, so the address check asks for nothing beyond that character.
        QTest::newRow("only @") << ten << "@" << false << true;
        // Signed in, an empty address does not block sending.
        QTest::newRow("signed in needs no address") << ten << "" << true << true;
    }
    void canSend()
    {
        QFETCH(QString, message);
        QFETCH(QString, email);
        QFETCH(bool, signedIn);
        QFETCH(bool, canSend);
        TicketRig rig;
        // signIn runs before the setters, so canSend is judged with the session in place.
        if (signedIn)
            rig.signIn();
        rig.form.setMessage(message);
        rig.form.setEmail(email);
        QCOMPARE(rig.form.canSend(), canSend);
    }

    void messageLimitCountsCharacters()
    {
        TicketRig rig;
        // 4500 characters are cut to the first 4000.
        rig.form.setMessage(QString(4500, QLatin1Char('x')));
        QCOMPARE(rig.form.message(), QString(4000, QLatin1Char('x')));
        // An emoji with a skin tone is one character of four UTF-16 units.
        const QString thumbs = QStringLiteral("\U0001F44D\U0001F3FD");
        // 4001 emoji of four UTF-16 units each are cut to 4000 whole ones, 16000 units, so no
        // emoji is split at the cap.
        rig.form.setMessage(thumbs.repeated(4001));
        QCOMPARE(rig.form.message(), thumbs.repeated(4000));
    }

    void signedOutTicketCarriesTheAddress()
    {
        TicketRig rig;
        rig.form.setEmail(QStringLiteral("  ada@example.com \n"));
        rig.form.setMessage(QStringLiteral("\n  The wallpaper stops after sleep.  "));
        QCoro::waitFor(rig.form.sendTicket());
        QCOMPARE(rig.tickets().size(), 1);
        const FakeBackend::Request r = rig.tickets().first();
        // Signed out, no token is sent, and the message and address go trimmed in the JSON.
        QVERIFY(!r.hasHeader("authorization"));
        QCOMPARE(r.json(), (QJsonObject{{QStringLiteral("message"), QStringLiteral("The wallpaper stops after sleep.")},
                                        {QStringLiteral("email"), QStringLiteral("ada@example.com")}}));
        // After success the message is cleared, while the address keeps the untrimmed text as
        // typed.
        QVERIFY(rig.form.didSend());
        QVERIFY(rig.form.message().isEmpty());
        QCOMPARE(rig.form.email(), QStringLiteral("  ada@example.com \n"));
        QVERIFY(!rig.form.isSending());
        // sendAnother clears didSend and leaves the address for the next ticket.
        rig.form.sendAnother();
        QVERIFY(!rig.form.didSend());
        QCOMPARE(rig.form.email(), QStringLiteral("  ada@example.com \n"));
    }

    void signedInTicketCarriesTheToken()
    {
        TicketRig rig;
        rig.signIn();
        // The address is set but left out of the body, as the JSON comparison shows.
        rig.form.setEmail(QStringLiteral("ignored@example.com"));
        rig.form.setMessage(QStringLiteral("Please add a shuffle button."));
        QCoro::waitFor(rig.form.sendTicket());
        const FakeBackend::Request r = rig.tickets().first();
        // The bearer value is the session token the rig stored in the keychain.
        QCOMPARE(r.header("authorization"), QByteArray("Bearer ") + rig.stored("session-token"));
        QCOMPARE(r.json(), (QJsonObject{{QStringLiteral("message"), QStringLiteral("Please add a shuffle button.")}}));
    }

    void failureKeepsTheMessage()
    {
        TicketRig rig;
        // Only the first answer is scripted; the retry at the end gets the backend's default
        // answer, which the test expects to succeed.
        rig.backend.script("POST", QStringLiteral("/support/tickets"), {Answer::json(429, "{\"message\":\"x\"}")});
        rig.form.setEmail(QStringLiteral("a@b"));
        rig.form.setMessage(QStringLiteral("Something is off here."));
        QCoro::Task<> sending = rig.form.sendTicket();
        // The task has already started, so isSending is true and canSend false before it is
        // awaited.
        QVERIFY(rig.form.isSending());
        QVERIFY(!rig.form.canSend());
        QCoro::waitFor(sending);
        // A 429 maps to this fixed text; the server's message field is not shown.
        QCOMPARE(*rig.form.errorMessage(), QStringLiteral("Too many attempts. Wait a minute and try again."));
        QCOMPARE(rig.form.message(), QStringLiteral("Something is off here."));
        QVERIFY(!rig.form.didSend());
        QVERIFY(rig.form.canSend());
        // The next attempt clears the old error as it starts.
        QCoro::waitFor(rig.form.sendTicket());
        QVERIFY(!rig.form.errorMessage());
        QVERIFY(rig.form.didSend());
    }

    void unauthorizedTicketDoesNotSignOut()
    {
        TicketRig rig;
        rig.signIn();
        // Both scripted 401 answers are for the ticket endpoint; the phase stays signedIn, so a
        // 401 here leaves the session as it was.
        rig.backend.script("POST", QStringLiteral("/support/tickets"), {Answer::json(401, "{}"), Answer::json(401, "{}")});
        rig.form.setMessage(QStringLiteral("Hello support team"));
        QCoro::waitFor(rig.form.sendTicket());
        QCOMPARE(*rig.form.errorMessage(), QStringLiteral("Your session has ended. Please sign in again."));
        QCOMPARE(rig.auth.phase(), AuthPhase::signedIn);
    }
};

QTEST_GUILESS_MAIN(SupportTicketTest)
#include "tst_support_ticket.moc"
