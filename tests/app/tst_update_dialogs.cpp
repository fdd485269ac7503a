/*
 * Drives UpdateDialogs through the calls an updater makes (checking, update found, download
 * progress, installing, up to date, error, installer unavailable) and answers its windows as a
 * user would, checking what is shown and which choiceMade and cancelled signals follow. Each test
 * builds its own Dialogs fixture, so the signal spies always start at zero and no window is left
 * over from an earlier test. The offer dialog, progress dialog and message box are reached through
 * UpdateDialogs' own accessors, so the tests click the very widgets a user would see.
 */
#include "app/UpdateAvailableDialog.h"
#include "app/UpdateDialogs.h"
#include "app/UpdateProgressDialog.h"
#include "fakes/FakeForegroundWindow.h"
#include "fakes/FakeWorkspace.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace orvella;

// Lets Choice travel in a QVariant, which the data column below and the spy's argument lists both
// need.
Q_DECLARE_METATYPE(orvella::UpdaterUserDriver::Choice)

namespace {

// Members are built in declaration order: the two fakes exist before UpdateDialogs is given them,
// and both spies are attached before any test call can emit.
struct Dialogs
{
    FakeForegroundWindow foreground;
    FakeWorkspace workspace;
    UpdateDialogs dialogs{foreground, workspace};
    QSignalSpy choices{&dialogs, &UpdaterUserDriver::choiceMade};
    QSignalSpy cancels{&dialogs, &UpdaterUserDriver::cancelled};

    // Version 0.2.0 is offered over 0.1.0, with notes that contain markup, so a test can check
    // they are shown as literal text; only the focus test passes false.
    static UpdaterUserDriver::Offer offer(bool userInitiated = true)
    {
        return {QStringLiteral("0.2.0"), QStringLiteral("0.1.0"),
                QStringLiteral("<script>alert(1)</script>\n• Smoother loops"), userInitiated};
    }
    // Joins text and informative text with "|" so a single comparison checks both, e.g. "Update
    // Error|Again."; with no message box it yields an empty string.
    QString messageText() const
    {
        return dialogs.messageBox() ? dialogs.messageBox()->text() + QLatin1Char('|')
                                          + dialogs.messageBox()->informativeText()
                                    : QString();
    }
};

} // namespace

// The updater's dialogs, driven as the updater drives them and answered as a
// user would.
class UpdateDialogsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theOfferAnswersWithTheChosenButton_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<UpdaterUserDriver::Choice>("choice");
        QTest::newRow("install") << "Install Update" << UpdaterUserDriver::Choice::install;
        QTest::newRow("later") << "Remind Me Later" << UpdaterUserDriver::Choice::remindLater;
        QTest::newRow("skip") << "Skip This Version" << UpdaterUserDriver::Choice::skip;
        // An empty answer means closing the window instead of clicking a button, which must count
        // as remind later.
        QTest::newRow("window closed") << "" << UpdaterUserDriver::Choice::remindLater;
    }
    void theOfferAnswersWithTheChosenButton()
    {
        QFETCH(QString, answer);
        QFETCH(UpdaterUserDriver::Choice, choice);
        Dialogs d;
        d.dialogs.showUpdateFound(Dialogs::offer());
        UpdateAvailableDialog *offer = d.dialogs.offerDialog();
        QVERIFY(offer && offer->isVisible());
        QCOMPARE(offer->windowTitle(), QStringLiteral("Software Update"));
        QCOMPARE(offer->summaryText(),
                 QStringLiteral("Orvella 0.2.0 is now available; you have 0.1.0. Would you like to install it now?"));
        // Whatever the notes hold is shown as the words they are.
        QCOMPARE(offer->releaseNotesText(), QStringLiteral("<script>alert(1)</script>\n• Smoother loops"));
        // Install is the default button, so Enter accepts the update.
        QVERIFY(offer->installButton()->isDefault());

        if (answer.isEmpty()) {
            offer->close();
        } else {
            QPushButton *button = nullptr;
            // Buttons are matched by their exact label; if none matches, the QVERIFY below fails
            // the row.
            for (QPushButton *candidate : offer->findChildren<QPushButton *>()) {
                if (candidate->text() == answer)
                    button = candidate;
            }
            QVERIFY(button);
            button->click();
        }
        // Exactly one choice is emitted, carrying the value of the pressed button.
        QCOMPARE(d.choices.size(), 1);
        QCOMPARE(d.choices.first().first().value<UpdaterUserDriver::Choice>(), choice);
        QVERIFY(!offer->isVisible());
        // One answer per offer, however the window goes.
        offer->close();
        // Closing the already hidden offer must not emit a second choice.
        QCOMPARE(d.choices.size(), 1);
    }

    void progressFollowsTheStages()
    {
        Dialogs d;
        d.dialogs.showCheckingForUpdates();
        UpdateProgressDialog *progress = d.dialogs.progressDialog();
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->statusText(), QStringLiteral("Checking for updates…"));
        QCOMPARE(progress->progressBar()->maximum(), 0); // busy, no amount

        d.dialogs.showUpdateFound(Dialogs::offer());
        // Finding an update hides the checking dialog, since the offer takes its place.
        QVERIFY(!progress->isVisible());

        // Download progress shows the same progress dialog again.
        d.dialogs.showDownloadProgress(0, 4 * 1024 * 1024);
        QVERIFY(progress->isVisible());
        d.dialogs.showDownloadProgress(1024 * 1024, 4 * 1024 * 1024);
        QCOMPARE(progress->statusText(), QStringLiteral("Downloading update…"));
        // 1 MiB of 4 MiB is a quarter, so the value times four equals the maximum.
        QCOMPARE(progress->progressBar()->value() * 4, progress->progressBar()->maximum());
        QVERIFY(progress->detailText().contains(QLatin1String(" of ")));
        QVERIFY(progress->cancelButton()->isVisible());
        // A negative total means an unknown size, which returns the bar to busy mode.
        d.dialogs.showDownloadProgress(10, -1);
        QCOMPARE(progress->progressBar()->maximum(), 0);

        progress->cancelButton()->click();
        // Cancel emits cancelled once and hides the dialog.
        QCOMPARE(d.cancels.size(), 1);
        QVERIFY(!progress->isVisible());

        // Installing cannot be cancelled from here: the installer asks itself.
        d.dialogs.showInstalling();
        QVERIFY(progress->isVisible());
        QVERIFY(!progress->cancelButton()->isVisible());
        progress->close();
        // Closing the window while installing leaves it shown and emits no cancel.
        QVERIFY(progress->isVisible());
        QCOMPARE(d.cancels.size(), 1);
        // Only dismissProgress hides it, again without a cancel.
        d.dialogs.dismissProgress();
        QVERIFY(!progress->isVisible());
        QCOMPARE(d.cancels.size(), 1);
    }

    void resultsAndErrorsAreMessages_data()
    {
        // Kind 0 is the up-to-date result, kind 1 an error.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("up to date")
            << 0 << "You're up to date!|Orvella 0.1.0 is currently the newest version available.";
        QTest::newRow("error") << 1 << "Update Error|The update could not be downloaded.";
    }
    void resultsAndErrorsAreMessages()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        Dialogs d;
        d.dialogs.showCheckingForUpdates();
        if (kind == 0)
            d.dialogs.showUpToDate(QStringLiteral("0.1.0"));
        else
            d.dialogs.showError(QStringLiteral("The update could not be downloaded."));
        QCOMPARE(d.messageText(), text);
        QVERIFY(d.dialogs.messageBox()->isVisible());
        QVERIFY(!d.dialogs.progressDialog()->isVisible());
        // Result messages are non-modal.
        QCOMPARE(d.dialogs.messageBox()->windowModality(), Qt::NonModal);
        // A second message replaces the first.
        d.dialogs.showError(QStringLiteral("Again."));
        QCOMPARE(d.messageText(), QStringLiteral("Update Error|Again."));
        const QWidgetList windows = QApplication::topLevelWidgets();
        // Counting visible top-level message boxes shows the error replaced the earlier message
        // rather than opening a second one.
        QCOMPARE(std::count_if(windows.cbegin(), windows.cend(),
                               [](QWidget *w) { return qobject_cast<QMessageBox *>(w) && w->isVisible(); }),
                 1);
    }

    void withoutAnInstallerThePackageIsShownInItsFolder()
    {
        Dialogs d;
        // The package path must be revealed through the workspace exactly once, and its file name
        // must appear in the message.
        d.dialogs.showInstallerUnavailable(QStringLiteral("/home/ada/.local/share/Orvella/Updates/orvella_0.2.0.deb"));
        QVERIFY(d.messageText().startsWith(QLatin1String("The update is ready to install|")));
        QVERIFY(d.messageText().contains(QLatin1String("orvella_0.2.0.deb")));
        QCOMPARE(d.workspace.revealed,
                 QStringList{QStringLiteral("/home/ada/.local/share/Orvella/Updates/orvella_0.2.0.deb")});
    }

    void anOfferFromTheBackgroundLeavesAFullScreenWindowItsFocus_data()
    {
        QTest::addColumn<bool>("userInitiated");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("withoutActivating");
        // Only an unrequested offer over a full-screen window is shown without activating; a user
        // request or a normal foreground window lets it take focus.
        QTest::newRow("background, full screen") << false << true << true;
        QTest::newRow("background, normal window") << false << false << false;
        QTest::newRow("asked for, full screen") << true << true << false;
    }
    void anOfferFromTheBackgroundLeavesAFullScreenWindowItsFocus()
    {
        QFETCH(bool, userInitiated);
        QFETCH(bool, fullScreen);
        QFETCH(bool, withoutActivating);
        Dialogs d;
        d.foreground.fullScreen = fullScreen;
        d.dialogs.showUpdateFound(Dialogs::offer(userInitiated));
        QCOMPARE(d.dialogs.offerDialog()->testAttribute(Qt::WA_ShowWithoutActivating), withoutActivating);
    }
};

// Builds the application object and runs each private slot as a test, with each _data slot
// supplying its rows.
QTEST_MAIN(UpdateDialogsTest)
#include "tst_update_dialogs.moc"
