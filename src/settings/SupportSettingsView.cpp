/*
 * Builds the support pane: one section box holding two alternative widgets, the editing form and
 * the sent confirmation, bound to a SupportTicketModel the pane owns. User edits flow into the
 * model through setEmail and messageEdited. Every changed signal of the model runs showForm, which
 * rewrites visibility, texts, button state, spinner and error from the model and the sign-in
 * state. The send button only asks the model to send while canSend holds; the outcome comes back
 * through the same changed signal.
 */
#include "settings/SupportSettingsView.h"

#include "account/AuthManager.h"
#include "account/DeviceIdentity.h"
#include "account/SupportTicketModel.h"
#include "settings/ActivityIndicator.h"
#include "settings/ProminentButton.h"
#include "settings/SettingsCaption.h"
#include "settings/SettingsSection.h"
#include "settings/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

namespace orvella {

namespace {

// "Message received" with its check mark, in green.
class ReceivedLabel : public QWidget
{
public:
    // The bold font is set before the minimum height is taken, so the height of 4 more than the
    // line height uses the bold metrics.
    ReceivedLabel(QString text, QWidget *parent)
        : QWidget(parent)
        , text(std::move(text))
    {
        QFont headline = font();
        headline.setBold(true);
        setFont(headline);
        setAccessibleName(this->text);
        setMinimumHeight(fontMetrics().height() + 4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // The width is icon side plus a 6 pixel gap plus the text advance. For example, a line
        // height of 16 and text 120 wide give a hint of 142 x 20.
        return QSize(fontMetrics().height() + 6 + fontMetrics().horizontalAdvance(text), fontMetrics().height() + 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor green(0x30, 0xb8, 0x4f);
        const int side = fontMetrics().height();
        // The check icon is a square as tall as one text line, centred vertically. The text starts
        // at side + 6, matching the width in sizeHint.
        SymbolIcon::paint(painter, QStringLiteral("checkmark.circle.fill"), QRectF(0, (height() - side) / 2.0, side, side),
                          green);
        painter.setPen(green);
        painter.setFont(font());
        painter.drawText(QRect(side + 6, 0, width() - side - 6, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    }

private:
    QString text;
};

// The message editor: on the text background, in a rounded frame that
// takes the accent colour while the editor has the focus.
class MessageEditor : public QPlainTextEdit
{
public:
    // Tab moves the focus instead of inserting a tab character. The 4 pixel viewport margins leave
    // room around the text for the frame drawn in event().
    explicit MessageEditor(QWidget *parent)
        : QPlainTextEdit(parent)
    {
        setMinimumHeight(150);
        setFrameShape(QFrame::NoFrame);
        setTabChangesFocus(true);
        setViewportMargins(4, 4, 4, 4);
    }

protected:
    // The editor's own area around the text: the frame.
    bool event(QEvent *event) override
    {
        // Paint events reaching the editor itself rather than its viewport only draw the frame.
        // Returning true skips the base handling for them.
        if (event->type() == QEvent::Paint) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QColor border = palette().color(QPalette::WindowText);
            border.setAlphaF(0.18);
            painter.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 1.5) : QPen(border, 1));
            painter.setBrush(palette().color(QPalette::Base));
            // The 0.75 inset keeps the 1.5 wide focus pen inside the widget's rect.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
            return true;
        }
        return QPlainTextEdit::event(event);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        // The frame colour depends on hasFocus, so each focus change repaints it.
        QPlainTextEdit::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QPlainTextEdit::focusOutEvent(event);
        update();
    }
};

} // namespace

SupportSettingsView::SupportSettingsView(const SettingsContext &settingsContext, QWidget *parent)
    : SettingsPane(parent)
    , context(settingsContext)
    , form(new SupportTicketModel(context.apiClient, context.authManager, this))
{
    auto *box = new SettingsSection(tr("Contact Support"), QStringLiteral("lifepreserver"), SettingsSection::Tint::orange,
                                    this);

    // Both views are built up front. Only their visibility changes, in showForm.
    sent = new QWidget(box);
    auto *sentColumn = new QVBoxLayout(sent);
    sentColumn->setContentsMargins(0, 0, 0, 0);
    sentColumn->setSpacing(10);
    sentColumn->addWidget(new ReceivedLabel(tr("Message received"), sent));
    sentColumn->addWidget(new QLabel(tr("We will reply by email."), sent));
    sendAnother = new QPushButton(tr("Send Another Message"), sent);
    sentColumn->addWidget(sendAnother, 0, Qt::AlignLeft);
    box->addWidget(sent);

    editing = new QWidget(box);
    auto *column = new QVBoxLayout(editing);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    sendingAs = new QLabel(editing);
    sendingAs->setTextFormat(Qt::PlainText);
    sendingAs->setWordWrap(true);
    QFont callout = sendingAs->font();
    // Reused for the error label, so both small texts share the 92% size.
    callout.setPointSizeF(callout.pointSizeF() * 0.92);
    sendingAs->setFont(callout);
    sendingAs->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(sendingAs);
    auto *emailGroup = new QVBoxLayout;
    emailGroup->setSpacing(4);
    email = new QLineEdit(editing);
    email->setPlaceholderText(tr("Email"));
    email->setAccessibleName(tr("Email"));
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    emailGroup->addWidget(email);
    emailNote = new SettingsCaption(
        tr("Replies go to this address. Use your Orvella account email to link the request to your account."), editing);
    emailGroup->addWidget(emailNote);
    column->addLayout(emailGroup);
    message = new MessageEditor(editing);
    message->setAccessibleName(tr("Message"));
    column->addWidget(message);
    // The client headers of every request carry both versions.
    const QString system = context.deviceIdentity.osName();
    versions = new SettingsCaption(
        system.isEmpty()
            ? tr("Your app and operating system versions are sent with the request to help us reproduce issues.")
            : tr("Your app and %1 versions are sent with the request to help us reproduce issues.").arg(system),
        editing);
    column->addWidget(versions);
    auto *sendRow = new QHBoxLayout;
    sendRow->setSpacing(10);
    send = new ProminentButton(tr("Send Message"), editing);
    sending = new ActivityIndicator(editing);
    sendRow->addWidget(send);
    sendRow->addWidget(sending, 0, Qt::AlignVCenter);
    sendRow->addStretch(1);
    column->addLayout(sendRow);
    error = new QLabel(editing);
    error->setWordWrap(true);
    error->setTextFormat(Qt::PlainText);
    error->setFont(callout);
    QPalette red = error->palette();
    red.setColor(QPalette::WindowText, QColor(0xff, 0x3b, 0x30));
    error->setPalette(red);
    column->addWidget(error);
    box->addWidget(editing);
    addWidget(box);

    // textEdited fires only for user edits, not for the setText in showForm, so syncing from the
    // model does not feed back into it.
    connect(email, &QLineEdit::textEdited, form, &SupportTicketModel::setEmail);
    // textChanged also fires on programmatic changes, which is why every setPlainText on the
    // editor is wrapped in a QSignalBlocker.
    connect(message, &QPlainTextEdit::textChanged, this, &SupportSettingsView::messageEdited);
    // The send runs on; the pane follows the form's changes.
    connect(send, &QPushButton::clicked, this, [this] {
        if (form->canSend())
            form->sendTicket();
    });
    connect(sendAnother, &QPushButton::clicked, form, &SupportTicketModel::sendAnother);
    connect(form, &SupportTicketModel::changed, this, &SupportSettingsView::showForm);
    // Brings the widgets in line with the model's initial state before any signal arrives.
    showForm();
}

QString SupportSettingsView::sendingAsText(const QString &name, const QString &address)
{
    // The multi-argument arg fills both placeholders in one pass, so a "%1" or "%2" inside the
    // name is kept as text.
    return tr("Sending as %1 (%2)").arg(name, address);
}

// Hands the whole text to the model, which may keep a shorter one.
void SupportSettingsView::messageEdited()
{
    const QString typed = message->toPlainText();
    form->setMessage(typed);
    // Text past the limit is dropped from the editor too.
    if (form->message() != typed) {
        // Writing the kept text back with signals blocked avoids re-entering this method.
        // setPlainText puts the cursor at the start, so it is then moved back to the end.
        const QSignalBlocker blocker(message);
        message->setPlainText(form->message());
        message->moveCursor(QTextCursor::End);
    }
}

void SupportSettingsView::showForm()
{
    const AuthManager &auth = context.authManager;
    const bool didSend = form->didSend();
    sent->setVisible(didSend);
    editing->setVisible(!didSend);

    // An account counts only when signed in with a user object. Then the "Sending as" line
    // replaces the email field and its note.
    const bool knownAccount = auth.phase() == AuthPhase::signedIn && auth.user();
    sendingAs->setVisible(knownAccount);
    if (knownAccount)
        sendingAs->setText(sendingAsText(auth.user()->name, auth.user()->email));
    email->setVisible(!knownAccount);
    emailNote->setVisible(!knownAccount);
    // Setting text only when it differs keeps the cursor in place while the user types, since the
    // model then already matches the field.
    if (email->text() != form->email())
        email->setText(form->email());
    if (message->toPlainText() != form->message()) {
        const QSignalBlocker blocker(message);
        message->setPlainText(form->message());
    }
    send->setEnabled(form->canSend());
    sending->setVisible(form->isSending());
    // With no error the label is emptied as well as hidden.
    error->setText(form->errorMessage().value_or(QString()));
    error->setVisible(form->errorMessage().has_value());
}

} // namespace orvella
