#pragma once

#include "account/BackendRecords.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsPane.h"

#include <QList>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvella {

class ActivityIndicator;
class SessionRow;
class SettingsSection;

// The account: the invitation to sign in through the browser, the wait for
// the browser and the exchange, or the signed-in account with its sessions.
// Everything shown is the account manager's; every button calls one of its
// operations. Opening the pane refreshes the profile once.
class ProfileSettingsView : public SettingsPane
{
    Q_OBJECT
public:
    explicit ProfileSettingsView(const SettingsContext &context, QWidget *parent = nullptr);

    // The upper-cased first character of the name; "?" without a user or name.
    static QString avatarInitial(const std::optional<RemoteUser> &user);

    // For tests: what each phase shows.
    QWidget *signedOutView() const { return signedOut; }
    QPushButton *signInButton() const { return signIn; }
    QLabel *signInCaption() const { return opensCaption; }
    QWidget *waitingView() const { return waiting; }
    QPushButton *openBrowserAgainButton() const { return openAgain; }
    QPushButton *cancelButton() const { return cancel; }
    QWidget *exchangingView() const { return exchanging; }
    QWidget *signedInView() const { return signedInRow; }
    QLabel *avatarLabel() const { return avatar; }
    QLabel *nameLabel() const { return name; }
    QLabel *emailLabel() const { return email; }
    QPushButton *signOutButton() const { return signOut; }
    SettingsSection *sessionsSection() const { return sessionsBox; }
    QWidget *loadingSessionsRow() const { return loadingRow; }
    QList<SessionRow *> sessionRows() const { return rows; }
    QPushButton *refreshButton() const { return refresh; }
    QPushButton *signOutOthersButton() const { return signOutOthers; }
    QLabel *errorLabel() const { return error; }

private:
    void showAccount();
    void rebuildSessions();

    SettingsContext context;
    SettingsSection *accountBox;
    QWidget *signedOut;
    QPushButton *signIn;
    QLabel *opensCaption;
    QWidget *waiting;
    QPushButton *openAgain;
    QPushButton *cancel;
    QWidget *exchanging;
    QWidget *signedInRow;
    QLabel *avatar;
    QLabel *name;
    QLabel *email;
    QPushButton *signOut;
    SettingsSection *sessionsBox;
    QWidget *loadingRow;
    QVBoxLayout *sessionsList;
    QList<SessionRow *> rows;
    QList<QWidget *> dividers;
    std::optional<QList<RemoteSession>> shownSessions;
    QPushButton *refresh;
    QPushButton *signOutOthers;
    QLabel *error;
};

} // namespace orvella
