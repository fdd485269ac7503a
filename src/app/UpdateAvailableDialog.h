#pragma once

#include "shell/UpdaterUserDriver.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orvella {

// "A new version of Orvella is available!": the new and the running version,
// the release notes as plain text, and the three answers. Closing the window
// counts as "Remind Me Later".
class UpdateAvailableDialog : public QDialog
{
    Q_OBJECT
public:
    explicit UpdateAvailableDialog(QWidget *parent = nullptr);

    void setOffer(const UpdaterUserDriver::Offer &offer);

    QPushButton *installButton() const { return install; }
    QPushButton *remindButton() const { return remind; }
    QPushButton *skipButton() const { return skip; }
    QString releaseNotesText() const;
    QString summaryText() const;

Q_SIGNALS:
    void choiceMade(orvella::UpdaterUserDriver::Choice choice);

protected:
    void reject() override;

private:
    void choose(UpdaterUserDriver::Choice choice);

    QLabel *summary;
    QPlainTextEdit *notes;
    QPushButton *install;
    QPushButton *remind;
    QPushButton *skip;
    bool answered = false;
};

} // namespace orvella
