#pragma once

#include "account/APIError.h"
#include "account/BackendRecords.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace orvella {

class APIClient;
class Clock;
class KeychainStore;
class TokenRefresher;
class UserDefaults;
class WebBrowser;

enum class AuthPhase { signedOut, waitingForBrowser, exchanging, signedIn };

struct PendingSignIn
{
    QString verifier;
    QString state;
    QDateTime startedAt;
};

// The account state: browser sign-in with a proof key, the code exchange, the
// signed-in user and their sessions, sign-out, and the one error text the
// account panes show. Lives on the main thread.
class AuthManager : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        APIClient &api;
        TokenRefresher &refresher;
        KeychainStore &keychain;
        UserDefaults &defaults;
        const Clock &clock;
        WebBrowser &browser;
        QUrl webSiteBaseUrl;
        QString deviceName;
    };

    explicit AuthManager(Services services, QObject *parent = nullptr);
    ~AuthManager() override;

    // Observable state; `changed` announces every change.
    AuthPhase phase() const { return phase_; }
    const std::optional<RemoteUser> &user() const { return user_; }
    const QList<RemoteSession> &sessions() const { return sessions_; }
    bool isLoadingSessions() const { return isLoadingSessions_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    const std::optional<PendingSignIn> &pending() const { return pending_; }
    bool hasRefreshTimer() const { return refreshTimer.isActive(); }

    QCoro::Task<> restoreSession();
    void startSignIn();
    void cancelSignIn();
    QCoro::Task<> handleCallback(QUrl url);
    QCoro::Task<> refreshProfile();
    QCoro::Task<> revokeSession(RemoteSession session);
    QCoro::Task<> revokeOtherSessions();
    QCoro::Task<> signOut();
    // The hourly check of the access token's expiry (the timer's action).
    QCoro::Task<> checkTokenExpiry();

    // The web site the sign-in page is on.
    QUrl webSiteBaseUrl() const { return services.webSiteBaseUrl; }
    // The sign-in page for a challenge and state.
    QUrl signInPageUrl(const QString &challenge, const QString &state) const;

    // base64url without padding of `byteCount` secure random bytes.
    static QString makeRandomToken(int byteCount);
    // The S256 challenge of a verifier.
    static QString codeChallenge(const QString &verifier);

Q_SIGNALS:
    void changed();
    // A sign-in completed: the settings window comes to the front.
    void onSignedIn();

private:
    QCoro::Task<> exchange(QString code, QString verifier);
    void setUser(const RemoteUser &user);
    std::optional<RemoteUser> loadCachedUser() const;
    QCoro::Task<> clearLocalSession();
    QCoro::Task<> handleError(APIError error);
    void startRefreshTimer();
    void setPhase(AuthPhase phase);
    void setErrorMessage(std::optional<QString> message);

    Services services;
    AuthPhase phase_ = AuthPhase::signedOut;
    std::optional<RemoteUser> user_;
    QList<RemoteSession> sessions_;
    bool isLoadingSessions_ = false;
    std::optional<QString> errorMessage_;
    std::optional<PendingSignIn> pending_;
    QTimer refreshTimer;
};

} // namespace orvella
