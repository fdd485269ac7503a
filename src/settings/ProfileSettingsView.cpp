/*
 * Builds the profile pane, with an account section, an active-sessions section and an error label,
 * all driven by AuthManager. The account section holds four widgets, one for each sign-in phase,
 * and showAccount shows the one that matches the phase reported by AuthManager. Buttons only start
 * AuthManager operations. Their results come back through AuthManager::changed, which re-runs
 * showAccount. That call rebuilds the session rows through rebuildSessions only when the session
 * list differs from the one last shown. The anonymous helpers cover the drawn initial disc,
 * spinner rows and font scaling.
 */
#include "settings/ProfileSettingsView.h"

#include "account/AuthManager.h"
#include "platform/Clock.h"
#include "settings/ActivityIndicator.h"
#include "settings/ProminentButton.h"
#include "settings/SessionRow.h"
#include "settings/SettingsCaption.h"
#include "settings/SettingsSection.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <algorithm>

namespace orvella {

namespace {

// The initial on a disc of the accent colour's gradient.
class Avatar : public QLabel
{
public:
    // A fixed 40 × 40 disc whose label font is 1.5 times the normal size and demi-bold, for one
    // initial.
    explicit Avatar(QWidget *parent)
        : QLabel(parent)
    {
        setFixedSize(40, 40);
        QFont title = font();
        title.setPointSizeF(title.pointSizeF() * 1.5);
        title.setWeight(QFont::DemiBold);
        setFont(title);
        // The name next to it says the same.
        setAccessibleName(QString());
    }

protected:
    // Replaces QLabel's own drawing. The disc fades from the accent made 25% lighter at the top to
    // the plain accent at the bottom, and the text is drawn centred in white over it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, accent.lighter(125));
        gradient.setColorAt(1, accent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(Qt::white);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Builds a row with an activity indicator and a label, both vertically centred and pushed left by
// a trailing stretch. The waiting, finishing and loading states all use it.
QWidget *spinnerRow(const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new ActivityIndicator(row), 0, Qt::AlignVCenter);
    layout->addWidget(new QLabel(text, row), 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

// The font is taken by value, so the caller's font is left unchanged.
QFont scaled(QFont font, qreal factor)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

} // namespace

ProfileSettingsView::ProfileSettingsView(const SettingsContext &settingsContext, QWidget *parent)
    : SettingsPane(parent)
    , context(settingsContext)
{
    AuthManager &auth = context.authManager;

    accountBox = new SettingsSection(tr("Account"), QStringLiteral("person.crop.circle"), SettingsSection::Tint::blue, this);

    // This widget, waiting, exchanging and signedInRow share the account section, and showAccount
    // shows each one only in its own phase.
    signedOut = new QWidget(accountBox);
    auto *signedOutColumn = new QVBoxLayout(signedOut);
    signedOutColumn->setContentsMargins(0, 0, 0, 0);
    signedOutColumn->setSpacing(10);
    auto *invitation = new QLabel(tr("Sign in to see every computer and browser using your Orvella account."), signedOut);
    invitation->setWordWrap(true);
    signedOutColumn->addWidget(invitation);
    signIn = new ProminentButton(tr("Sign in with Browser"), signedOut);
    signedOutColumn->addWidget(signIn, 0, Qt::AlignLeft);
    opensCaption = new SettingsCaption(
        tr("Opens %1 in your browser. You come back here automatically once you approve.").arg(auth.webSiteBaseUrl().host()),
        signedOut);
    signedOutColumn->addWidget(opensCaption);
    accountBox->addWidget(signedOut);

    waiting = new QWidget(accountBox);
    auto *waitingColumn = new QVBoxLayout(waiting);
    waitingColumn->setContentsMargins(0, 0, 0, 0);
    waitingColumn->setSpacing(10);
    waitingColumn->addWidget(spinnerRow(tr("Waiting for you to finish in the browser\u2026"), waiting));
    auto *waitingButtons = new QHBoxLayout;
    openAgain = new QPushButton(tr("Open Browser Again"), waiting);
    cancel = new QPushButton(tr("Cancel"), waiting);
    waitingButtons->addWidget(openAgain);
    waitingButtons->addWidget(cancel);
    waitingButtons->addStretch(1);
    waitingColumn->addLayout(waitingButtons);
    accountBox->addWidget(waiting);

    exchanging = spinnerRow(tr("Finishing sign-in\u2026"), accountBox);
    accountBox->addWidget(exchanging);

    signedInRow = new QWidget(accountBox);
    auto *accountRow = new QHBoxLayout(signedInRow);
    accountRow->setContentsMargins(0, 0, 0, 0);
    accountRow->setSpacing(12);
    avatar = new Avatar(signedInRow);
    accountRow->addWidget(avatar, 0, Qt::AlignVCenter);
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    name = new QLabel(signedInRow);
    // Plain text, so a name or email from the server is shown literally and never read as rich
    // text.
    name->setTextFormat(Qt::PlainText);
    QFont headline = name->font();
    headline.setBold(true);
    name->setFont(headline);
    email = new QLabel(signedInRow);
    email->setTextFormat(Qt::PlainText);
    email->setFont(scaled(email->font(), 0.92));
    email->setForegroundRole(QPalette::PlaceholderText);
    email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    who->addWidget(name);
    who->addWidget(email);
    accountRow->addLayout(who, 1);
    signOut = new QPushButton(tr("Sign Out"), signedInRow);
    accountRow->addWidget(signOut, 0, Qt::AlignVCenter);
    accountBox->addWidget(signedInRow);
    addWidget(accountBox);

    sessionsBox = new SettingsSection(tr("Active Sessions"), QStringLiteral("laptopcomputer.and.iphone"),
                                      SettingsSection::Tint::indigo, this);
    loadingRow = spinnerRow(tr("Loading sessions\u2026"), sessionsBox);
    sessionsBox->addWidget(loadingRow);
    // Holds the session rows and dividers that rebuildSessions replaces.
    sessionsList = new QVBoxLayout;
    sessionsList->setSpacing(8);
    sessionsBox->addLayout(sessionsList);
    auto *sessionButtons = new QHBoxLayout;
    refresh = new QPushButton(tr("Refresh"), sessionsBox);
    signOutOthers = new QPushButton(tr("Sign Out All Other Sessions"), sessionsBox);
    sessionButtons->addWidget(refresh);
    sessionButtons->addWidget(signOutOthers);
    sessionButtons->addStretch(1);
    sessionsBox->addLayout(sessionButtons);
    sessionsBox->addWidget(new SettingsCaption(
        tr("Signing a session out takes effect immediately - that computer or browser has to sign in again."),
        sessionsBox));
    addWidget(sessionsBox);

    // Sits below both sections and shows AuthManager's error message, if there is one.
    error = new QLabel(this);
    error->setWordWrap(true);
    error->setTextFormat(Qt::PlainText);
    error->setFont(scaled(error->font(), 0.92));
    QPalette red = error->palette();
    red.setColor(QPalette::WindowText, QColor(0xff, 0x3b, 0x30));
    error->setPalette(red);
    addWidget(error);

    // The asynchronous operations run on from here; the view does not wait for them.
    connect(signIn, &QPushButton::clicked, this, [this] { context.authManager.startSignIn(); });
    connect(openAgain, &QPushButton::clicked, this, [this] { context.authManager.startSignIn(); });
    connect(cancel, &QPushButton::clicked, this, [this] { context.authManager.cancelSignIn(); });
    connect(signOut, &QPushButton::clicked, this, [this] { context.authManager.signOut(); });
    connect(refresh, &QPushButton::clicked, this, [this] { context.authManager.refreshProfile(); });
    connect(signOutOthers, &QPushButton::clicked, this, [this] { context.authManager.revokeOtherSessions(); });
    // Every AuthManager change re-runs showAccount. The direct call after it fills the pane for
    // the current phase.
    connect(&auth, &AuthManager::changed, this, &ProfileSettingsView::showAccount);
    showAccount();
    // Opening the pane asks for the profile once; signed out, that does nothing.
    auth.refreshProfile();
}

// No user, or an empty name, gives "?". Otherwise the first grapheme is taken, so a name starting
// with "e" plus a combining accent keeps both code units. The boundary lands at 2, and left(2) is
// upper-cased. If no boundary is found, a single character is used.
QString ProfileSettingsView::avatarInitial(const std::optional<RemoteUser> &user)
{
    if (!user || user->name.isEmpty())
        return QStringLiteral("?");
    // One character as the reader sees it, combining marks and all.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, user->name);
    const qsizetype end = graphemes.toNextBoundary();
    return user->name.left(end > 0 ? end : 1).toUpper();
}

void ProfileSettingsView::showAccount()
{
    const AuthManager &auth = context.authManager;
    const AuthPhase phase = auth.phase();
    // Each phase widget is visible only in its own phase.
    signedOut->setVisible(phase == AuthPhase::signedOut);
    waiting->setVisible(phase == AuthPhase::waitingForBrowser);
    exchanging->setVisible(phase == AuthPhase::exchanging);
    signedInRow->setVisible(phase == AuthPhase::signedIn);

    const std::optional<RemoteUser> &user = auth.user();
    avatar->setText(avatarInitial(user));
    // In a signed-in phase with no user data yet, the name reads "Signed in" and the email line is
    // hidden.
    name->setText(user ? user->name : tr("Signed in"));
    email->setText(user ? user->email : QString());
    email->setVisible(user.has_value());

    // Sessions are shown only while signed in.
    sessionsBox->setVisible(phase == AuthPhase::signedIn);
    // The spinner appears only for a first load. A reload with sessions already listed keeps the
    // old rows visible instead.
    loadingRow->setVisible(auth.sessions().isEmpty() && auth.isLoadingSessions());
    rebuildSessions();
    // Refresh is disabled while sessions load, so clicks cannot stack up requests.
    refresh->setEnabled(!auth.isLoadingSessions());
    // Offered only when at least one session is not the current one, since there is nothing else
    // to sign out otherwise.
    const bool others = std::any_of(auth.sessions().cbegin(), auth.sessions().cend(),
                                    [](const RemoteSession &session) { return !session.current; });
    signOutOthers->setVisible(others);

    // An absent message clears the label and hides it.
    error->setText(auth.errorMessage().value_or(QString()));
    error->setVisible(auth.errorMessage().has_value());
}

void ProfileSettingsView::rebuildSessions()
{
    const QList<RemoteSession> &sessions = context.authManager.sessions();
    // The last list shown is kept. An equal list returns here, so each changed signal does not
    // tear down rows and their buttons.
    if (shownSessions && *shownSessions == sessions)
        return;
    shownSessions = sessions;
    // A row's own button may be what led here; it goes once its click is over.
    for (QWidget *old : std::as_const(rows))
        old->deleteLater();
    for (QWidget *old : std::as_const(dividers))
        old->deleteLater();
    // deleteLater waits for the event loop, so old rows are hidden now to keep them from showing
    // beside the new ones until then.
    for (QWidget *old : std::as_const(rows))
        old->hide();
    for (QWidget *old : std::as_const(dividers))
        old->hide();
    rows.clear();
    dividers.clear();

    // One timestamp for all rows, so their relative times agree with each other.
    const QDateTime now = context.clock.now();
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        const RemoteSession &session = sessions.at(i);
        auto *row = new SessionRow(session, now, sessionsBox);
        // The session is captured by value, so the handler still has it after the list it came
        // from is replaced.
        connect(row, &SessionRow::onSignOut, this,
                [this, session] { context.authManager.revokeSession(session); });
        sessionsList->addWidget(row);
        rows.append(row);
        // Rows are divided, the last one from nothing.
        if (session.id != sessions.constLast().id) {
            auto *divider = new QFrame(sessionsBox);
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            divider->setForegroundRole(QPalette::Mid);
            sessionsList->addWidget(divider);
            dividers.append(divider);
        }
    }
}

} // namespace orvella
