/*
 * Shows the updater's current stage in one reusable window. Each show… call sets the stage, both
 * texts, the bar and whether Cancel is visible. reject() turns a cancel into the cancelled signal,
 * except while the installer runs.
 */
#include "app/UpdateProgressDialog.h"

#include "app/AppIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvella {

UpdateProgressDialog::UpdateProgressDialog(QWidget *parent)
    : QDialog(parent)
    , status(new QLabel(this))
    , detail(new QLabel(this))
    , bar(new QProgressBar(this))
    , cancel(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("updateProgressDialog"));
    setWindowTitle(tr("Software Update"));
    setWindowIcon(AppIcon::icon());

    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcon::icon().pixmap(48, 48));
    QFont bold = status->font();
    bold.setBold(true);
    status->setFont(bold);
    detail->setTextFormat(Qt::PlainText);
    bar->setTextVisible(false);
    bar->setMinimumWidth(320);
    // Cancel goes through reject(), like Escape and closing the window on a QDialog, so all three
    // share the installing guard.
    connect(cancel, &QPushButton::clicked, this, &UpdateProgressDialog::reject);

    auto *text = new QVBoxLayout;
    text->addWidget(status);
    text->addWidget(bar);
    text->addWidget(detail);

    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
}

void UpdateProgressDialog::showChecking()
{
    current = Stage::checking;
    status->setText(tr("Checking for updates…"));
    detail->clear();
    // A 0 to 0 range turns the bar into a busy indicator, since no amount is known while checking.
    bar->setRange(0, 0);
    cancel->setVisible(true);
}

void UpdateProgressDialog::showDownloading(qint64 received, qint64 total)
{
    current = Stage::downloading;
    status->setText(tr("Downloading update…"));
    const QLocale locale;
    if (total > 0) {
        // Per mille keeps the bar's range within an int for any size.
        bar->setRange(0, 1000);
        // Example: 512 MiB of 2 GiB gives 536870912 × 1000 / 2147483648 = 250, a quarter of the
        // bar. The clamp keeps a received count above the total at 1000 and a negative one at 0.
        bar->setValue(static_cast<int>(std::clamp<qint64>(received * 1000 / total, 0, 1000)));
        detail->setText(tr("%1 of %2").arg(locale.formattedDataSize(received), locale.formattedDataSize(total)));
    } else {
        bar->setRange(0, 0);
        detail->setText(locale.formattedDataSize(received));
    }
    cancel->setVisible(true);
}

void UpdateProgressDialog::showInstalling()
{
    current = Stage::installing;
    status->setText(tr("Installing update…"));
    detail->setText(tr("Your system may ask for your password."));
    bar->setRange(0, 0);
    // Hidden because reject() ignores cancels at this stage anyway.
    cancel->setVisible(false);
}

QString UpdateProgressDialog::statusText() const
{
    return status->text();
}

QString UpdateProgressDialog::detailText() const
{
    return detail->text();
}

void UpdateProgressDialog::reject()
{
    // The installer runs outside Orvella and cannot be called back from here.
    if (current == Stage::installing)
        return;
    // The window hides before listeners learn of the cancel.
    QDialog::reject();
    Q_EMIT cancelled();
}

} // namespace orvella
