#pragma once

#include "shell/UpdaterUserDriver.h"

#include <QStringList>

namespace orvella {

// Records what the updater would show, one short line per call
// ("checking", "offer 0.2.0", "upToDate 0.1.0", "progress", "installing",
// "unavailable <path>", "error <message>", "dismiss"); the test answers with
// choose() and cancel().
class FakeUpdaterUserDriver final : public UpdaterUserDriver
{
    Q_OBJECT
public:
    void showCheckingForUpdates() override { shown.append(QStringLiteral("checking")); }
    void showUpdateFound(const Offer &found) override
    {
        offer = found;
        shown.append(QStringLiteral("offer ") + found.version);
    }
    void showUpToDate(const QString &currentVersion) override
    {
        shown.append(QStringLiteral("upToDate ") + currentVersion);
    }
    void showDownloadProgress(qint64 received, qint64 total) override
    {
        lastReceived = received;
        lastTotal = total;
        if (shown.isEmpty() || shown.last() != QLatin1String("progress"))
            shown.append(QStringLiteral("progress"));
    }
    void showInstalling() override { shown.append(QStringLiteral("installing")); }
    void showInstallerUnavailable(const QString &packagePath) override
    {
        shown.append(QStringLiteral("unavailable ") + packagePath);
    }
    void showError(const QString &message) override
    {
        lastError = message;
        shown.append(QStringLiteral("error"));
    }
    void dismissProgress() override { shown.append(QStringLiteral("dismiss")); }

    void choose(Choice choice) { Q_EMIT choiceMade(choice); }
    void cancel() { Q_EMIT cancelled(); }

    // The lines without "dismiss", which only closes what is shown.
    QStringList visible() const
    {
        QStringList lines = shown;
        lines.removeAll(QStringLiteral("dismiss"));
        return lines;
    }

    QStringList shown;
    Offer offer;
    QString lastError;
    qint64 lastReceived = -1;
    qint64 lastTotal = -1;
};

} // namespace orvella
