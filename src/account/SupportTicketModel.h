#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace orvella {

class APIClient;
class AuthManager;

// The support form's state and logic; the support pane binds to it.
class SupportTicketModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int messageLimit = 4000;

    SupportTicketModel(APIClient &api, const AuthManager &auth, QObject *parent = nullptr);

    const QString &email() const { return email_; }
    const QString &message() const { return message_; }
    bool isSending() const { return isSending_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    bool didSend() const { return didSend_; }

    void setEmail(const QString &email);
    // Text beyond the limit (in user-perceived characters) is dropped.
    void setMessage(const QString &message);

    bool canSend() const;
    QCoro::Task<> sendTicket();
    // "Send Another Message".
    void sendAnother();

Q_SIGNALS:
    void changed();

private:
    bool signedIn() const;

    APIClient &api;
    const AuthManager &auth;
    QString email_;
    QString message_;
    bool isSending_ = false;
    std::optional<QString> errorMessage_;
    bool didSend_ = false;
};

} // namespace orvella
