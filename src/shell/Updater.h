#pragma once

#include "platform/PackageInstaller.h"
#include "shell/AppcastItem.h"
#include "shell/UpdaterUserDriver.h"

#include <QByteArray>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QEventLoop;
class QFile;
class QNetworkReply;

namespace orvella {

class Clock;
class Paths;
class SignatureVerifier;
class UserDefaults;

// Finds, downloads, verifies and installs newer versions of Orvella.
//
// A check fetches the feed, picks its newest item and compares it with the
// running version. A check the user asked for always ends in a dialog; an
// automatic one (daily, the first a short while after launch) stays silent
// unless it offers something, never offers a version the user skipped, and,
// with automatic download on, downloads and verifies the package quietly and
// installs it when Orvella quits. Every package is checked against the
// announced length and the Ed25519 signature of the build's key before
// anything else sees it; one that fails is deleted. Installing hands the file
// to the system's installer; after a successful install Orvella asks to be
// relaunched.
//
// Its settings live in the user defaults: "automaticallyChecksForUpdates"
// (absent = true), "automaticallyDownloadsUpdates" (absent = false),
// "lastUpdateCheckDate" (ISO 8601) and "skippedUpdateVersion".
class Updater : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        UserDefaults &userDefaults;
        Clock &clock;
        Paths &paths;
        SignatureVerifier &verifier;
        PackageInstaller &installer;
    };

    struct Options
    {
        QUrl feedUrl;
        QByteArray publicKey; // the 32 raw bytes; updates are off without it
        QString currentVersion;
        std::chrono::milliseconds firstCheckDelay = std::chrono::minutes(1);
        std::chrono::milliseconds checkInterval = std::chrono::hours(24);
        // No data for this long ends a transfer.
        std::chrono::milliseconds transferTimeout = std::chrono::seconds(60);
        qint64 maxPackageBytes = qint64(1) << 30;

        // The build's feed, key and version, as the environment may override.
        static Options fromSettings();
    };

    enum class Phase { idle, checking, offering, downloading, installing };
    Q_ENUM(Phase)

    Updater(Services services, Options options, UpdaterUserDriver &driver, QObject *parent = nullptr);
    ~Updater() override;

    // Starts the schedule of automatic checks.
    void start();

    // False without a feed or key, and while a check, download or install runs.
    bool canCheckForUpdates() const;
    // A check with dialogs whatever it finds.
    void checkForUpdates();
    // The scheduled check: quiet unless it has something to offer.
    void checkForUpdatesInBackground();
    // What the schedule timer calls: checks when one is due.
    void tick();
    // Installs a package downloaded in the background; runs at quit.
    void applicationWillQuit();

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool enabled);
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool enabled);
    std::optional<QDateTime> lastUpdateCheckDate() const;
    QString skippedVersion() const;

    Phase phase() const { return currentPhase; }
    // When the next automatic check is due (whether or not they are on).
    QDateTime nextCheckDue() const;
    // A verified package waiting for Orvella to quit; empty when none.
    QString pendingInstall() const { return pendingPath; }
    // The folder downloads go to.
    QString downloadsDir() const;

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
    // The automatic-check or automatic-download setting or the last check date changed.
    void settingsChanged();
    // A new version is installed: Orvella should start again.
    void relaunchRequested();

private:
    bool isConfigured() const;
    void setPhase(Phase phase);
    void beginCheck(bool userInitiated);
    void feedArrived(QNetworkReply *reply);
    void offer(const AppcastItem &item, const QString &notes);
    void choiceMade(UpdaterUserDriver::Choice choice);
    void cancelled();
    void download(const AppcastItem &item);
    void downloadFinished();
    // Length and signature; on failure the file is deleted.
    bool verify(const QString &path, const AppcastItem &item, QString *why) const;
    void downloaded(const QString &path);
    void install(const QString &path);
    void installFinished(PackageInstaller::Outcome outcome, const QString &detail);
    void fail(const QString &message);
    void finishSession();
    void reschedule();
    void setLastUpdateCheckDate(const QDateTime &date);
    // `maxBytes` > 0 ends a transfer that grows past it.
    QNetworkReply *get(const QUrl &url, qint64 maxBytes = 0);
    QString packagePath(const AppcastItem &item) const;

    Services services;
    Options options;
    UpdaterUserDriver &driver;
    QNetworkAccessManager network;
    QTimer scheduleTimer;

    Phase currentPhase = Phase::idle;
    bool lastCanCheck = false;
    bool started = false;
    QDateTime launchedAt;
    // The session: shown to the user (asked for, or the user chose to install)
    // or quiet (an automatic check, an automatic download).
    bool interactive = false;
    AppcastItem item;
    UpdaterUserDriver::Offer currentOffer;
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QFile> partial;
    bool overLimit = false;
    QString pendingPath;
    AppcastItem pendingItem;
    // While the install at quit runs, the loop that waits for it.
    QEventLoop *quitLoop = nullptr;
};

} // namespace orvella
