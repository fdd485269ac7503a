/*
 * Builds the update-offer dialog and reports the user's answer through choiceMade. setOffer fills
 * the summary and notes and re-arms the dialog. Each button, Escape and the close button go
 * through choose, which accepts only the first answer for each offer and hides the dialog before
 * emitting.
 */
#include "app/UpdateAvailableDialog.h"

#include "app/AppIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvella {

UpdateAvailableDialog::UpdateAvailableDialog(QWidget *parent)
    : QDialog(parent)
    , summary(new QLabel(this))
    , notes(new QPlainTextEdit(this))
    , install(new QPushButton(tr("Install Update"), this))
    , remind(new QPushButton(tr("Remind Me Later"), this))
    , skip(new QPushButton(tr("Skip This Version"), this))
{
    setObjectName(QStringLiteral("updateAvailableDialog"));
    setWindowTitle(tr("Software Update"));
    setWindowIcon(AppIcon::icon());

    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcon::icon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);

    auto *heading = new QLabel(tr("A new version of Orvella is available!"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    heading->setFont(bold);
    summary->setWordWrap(true);
    // Plain text format keeps the version strings from the offer from being read as markup.
    summary->setTextFormat(Qt::PlainText);

    auto *notesLabel = new QLabel(tr("Release Notes:"), this);
    QFont labelFont = notesLabel->font();
    labelFont.setBold(true);
    notesLabel->setFont(labelFont);
    // Plain text only: whatever the feed sent cannot run or load anything here.
    notes->setReadOnly(true);
    notes->setObjectName(QStringLiteral("releaseNotes"));
    notes->setMinimumSize(420, 180);

    // Install is the default, and the other buttons are not auto-default, so Enter chooses install
    // whichever button has focus.
    install->setDefault(true);
    install->setAutoDefault(true);
    remind->setAutoDefault(false);
    skip->setAutoDefault(false);
    connect(install, &QPushButton::clicked, this, [this] { choose(UpdaterUserDriver::Choice::install); });
    connect(remind, &QPushButton::clicked, this, [this] { choose(UpdaterUserDriver::Choice::remindLater); });
    connect(skip, &QPushButton::clicked, this, [this] { choose(UpdaterUserDriver::Choice::skip); });

    auto *text = new QVBoxLayout;
    text->addWidget(heading);
    text->addWidget(summary);
    text->addSpacing(8);
    text->addWidget(notesLabel);
    // Stretch 1 gives the notes the extra height when the dialog is resized.
    text->addWidget(notes, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(skip);
    buttons->addStretch(1);
    buttons->addWidget(remind);
    buttons->addWidget(install);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->addLayout(top, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    resize(560, 400);
}

void UpdateAvailableDialog::setOffer(const UpdaterUserDriver::Offer &offer)
{
    // A new offer re-arms choose, so the same dialog can answer again.
    answered = false;
    summary->setText(tr("Orvella %1 is now available; you have %2. Would you like to install it now?")
                         .arg(offer.version, offer.currentVersion));
    // Empty notes show a placeholder sentence instead of an empty box.
    notes->setPlainText(offer.releaseNotes.isEmpty() ? tr("No release notes were published for this version.")
                                                     : offer.releaseNotes);
    install->setFocus();
}

QString UpdateAvailableDialog::releaseNotesText() const
{
    return notes->toPlainText();
}

QString UpdateAvailableDialog::summaryText() const
{
    return summary->text();
}

void UpdateAvailableDialog::choose(UpdaterUserDriver::Choice choice)
{
    // Later clicks, or a close after the first answer, are ignored, so choiceMade fires at most
    // once per offer.
    if (answered)
        return;
    answered = true;
    // The dialog is hidden before emitting, so listeners already see it gone.
    hide();
    Q_EMIT choiceMade(choice);
}

void UpdateAvailableDialog::reject()
{
    // Escape or the window's close button.
    choose(UpdaterUserDriver::Choice::remindLater);
    // The base reject still runs, so the dialog finishes with the Rejected result.
    QDialog::reject();
}

} // namespace orvella
