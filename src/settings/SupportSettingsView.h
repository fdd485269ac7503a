#pragma once

#include "settings/SettingsContext.h"
#include "settings/SettingsPane.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvella {

class ActivityIndicator;
class SettingsCaption;
class SupportTicketModel;

// Writing to support: the reply address (or who is signed in), the message
// of at most 4000 characters and the send button; after a send, the
// confirmation. The form is this pane's own and starts empty each time.
class SupportSettingsView : public SettingsPane
{
    Q_OBJECT
public:
    explicit SupportSettingsView(const SettingsContext &context, QWidget *parent = nullptr);

    // "Sending as Ada (ada@example.com)"
    static QString sendingAsText(const QString &name, const QString &email);

    SupportTicketModel *model() const { return form; }
    // For tests.
    QWidget *formView() const { return editing; }
    QLabel *sendingAsLabel() const { return sendingAs; }
    QLineEdit *emailField() const { return email; }
    SettingsCaption *emailCaption() const { return emailNote; }
    QPlainTextEdit *messageEditor() const { return message; }
    SettingsCaption *versionsCaption() const { return versions; }
    QPushButton *sendButton() const { return send; }
    ActivityIndicator *sendingIndicator() const { return sending; }
    QLabel *errorLabel() const { return error; }
    QWidget *sentView() const { return sent; }
    QPushButton *sendAnotherButton() const { return sendAnother; }

private:
    void showForm();
    void messageEdited();

    SettingsContext context;
    SupportTicketModel *form;
    QWidget *editing;
    QLabel *sendingAs;
    QLineEdit *email;
    SettingsCaption *emailNote;
    QPlainTextEdit *message;
    SettingsCaption *versions;
    QPushButton *send;
    ActivityIndicator *sending;
    QLabel *error;
    QWidget *sent;
    QPushButton *sendAnother;
};

} // namespace orvella
