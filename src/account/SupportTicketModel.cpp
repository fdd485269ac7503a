/*
 * Holds the support form's fields and sending state, announces every change through one changed
 * signal, and posts the ticket to the backend. The account's sign-in state decides whether an
 * email is required and sent. A successful send clears the message and sets didSend until
 * sendAnother resets it.
 */
#include "account/SupportTicketModel.h"

#include "account/APIClient.h"
#include "account/AuthManager.h"
#include "account/Characters.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace orvella {

SupportTicketModel::SupportTicketModel(APIClient &api, const AuthManager &auth, QObject *parent)
    : QObject(parent)
    , api(api)
    , auth(auth)
{
    // Signing in or out changes canSend, so the account's change is re-announced as this model's
    // own.
    connect(&auth, &AuthManager::changed, this, &SupportTicketModel::changed);
}

bool SupportTicketModel::signedIn() const
{
    return auth.phase() == AuthPhase::signedIn;
}

void SupportTicketModel::setEmail(const QString &email)
{
    email_ = email;
    Q_EMIT changed();
}

void SupportTicketModel::setMessage(const QString &message)
{
    message_ = leftCharacters(message, messageLimit);
    Q_EMIT changed();
}

bool SupportTicketModel::canSend() const
{
    // The trimmed message must count at least ten characters. Signed out, the email only has to
    // contain an '@'. Nothing can be sent while a send is running.
    return characterCount(message_.trimmed()) >= 10 && (signedIn() || email_.contains(QLatin1Char('@'))) && !isSending_;
}

QCoro::Task<> SupportTicketModel::sendTicket()
{
    isSending_ = true;
    errorMessage_.reset();
    Q_EMIT changed();

    // Read once before the await, so the body and the request agree even if the sign-in state
    // changes meanwhile.
    const bool withAccount = signedIn();
    QJsonObject body{{QStringLiteral("message"), message_.trimmed()}};
    if (!withAccount)
        body.insert(QStringLiteral("email"), email_.trimmed());
    // The form belongs to the support pane, which may be closed before the answer comes.
    const QPointer<SupportTicketModel> self(this);
    const APIResult<QByteArray> answer = co_await api.send(HttpMethod::POST, QStringLiteral("/support/tickets"),
                                                           QJsonDocument(body).toJson(QJsonDocument::Compact),
                                                           withAccount);
    // If the model was destroyed during the request, it returns without touching any member.
    if (!self)
        co_return;
    if (answer.ok()) {
        message_.clear();
        didSend_ = true;
    } else {
        // On failure the message is kept, so the user can send it again.
        errorMessage_ = userMessage(answer.error());
    }
    isSending_ = false;
    Q_EMIT changed();
}

void SupportTicketModel::sendAnother()
{
    didSend_ = false;
    Q_EMIT changed();
}

} // namespace orvella
