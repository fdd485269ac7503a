#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orvella {

// The updater at work: checking (the user asked), downloading (with the
// amount so far), installing. The first two can be cancelled; closing the
// window cancels them too.
class UpdateProgressDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Stage { checking, downloading, installing };

    explicit UpdateProgressDialog(QWidget *parent = nullptr);

    void showChecking();
    // `total` -1 when unknown.
    void showDownloading(qint64 received, qint64 total);
    void showInstalling();

    Stage stage() const { return current; }
    QProgressBar *progressBar() const { return bar; }
    QPushButton *cancelButton() const { return cancel; }
    QString statusText() const;
    QString detailText() const;

Q_SIGNALS:
    void cancelled();

protected:
    void reject() override;

private:
    QLabel *status;
    QLabel *detail;
    QProgressBar *bar;
    QPushButton *cancel;
    Stage current = Stage::checking;
};

} // namespace orvella
