#pragma once

#include "account/BackendRecords.h"

#include <QDateTime>
#include <QLocale>
#include <QWidget>

class QLabel;
class QPushButton;

namespace orvella {

// One session of the account in the Profile pane: a computer or a browser,
// its name (marked "This computer" for the one this program runs in), what
// it is and when it was last active, and a button to sign it out unless it
// is this one.
class SessionRow : public QWidget
{
    Q_OBJECT
public:
    SessionRow(const RemoteSession &session, const QDateTime &now, QWidget *parent = nullptr);

    // "Orvella 1.2 · Debian GNU/Linux 12 · active 5 minutes ago",
    // "Website · Unknown OS · active yesterday".
    static QString detailText(const RemoteSession &session, const QDateTime &now, const QLocale &locale = QLocale());
    // The symbol of the session's kind.
    static QString symbol(const RemoteSession &session);

    const RemoteSession &session() const { return shown; }
    QLabel *nameLabel() const { return name; }
    QLabel *badge() const { return currentBadge; }
    QLabel *detailLabel() const { return detail; }
    // None for this computer's own session.
    QPushButton *signOutButton() const { return signOut; }

Q_SIGNALS:
    void onSignOut();

private:
    RemoteSession shown;
    QLabel *name;
    QLabel *currentBadge = nullptr;
    QLabel *detail;
    QPushButton *signOut = nullptr;
};

} // namespace orvella
