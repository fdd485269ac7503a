/*
 * Runs one update session at a time through the phases idle, checking, offering, downloading and
 * installing. Each asynchronous callback compares its reply with the member reply and checks
 * currentPhase, so late or cancelled replies are ignored. A session starts from the schedule timer
 * or a user request, fetches the feed through get and picks its newest item. It then either offers
 * that item through the driver, after loading release notes, or downloads it quietly. Downloads go
 * to a .partial file, are capped at the announced or maximum size, are verified by length and
 * Ed25519 signature, and are renamed into place before install or before waiting in pendingPath
 * for applicationWillQuit.
 */
#include "shell/Updater.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/SignatureVerifier.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/AppVersion.h"
#include "shell/Appcast.h"
#include "shell/ReleaseNotes.h"
#include "shell/UpdateSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace orvella {
namespace {

const QString automaticChecksKey = QStringLiteral("automaticallyChecksForUpdates");
const QString automaticDownloadsKey = QStringLiteral("automaticallyDownloadsUpdates");
const QString lastCheckKey = QStringLiteral("lastUpdateCheckDate");
const QString skippedKey = QStringLiteral("skippedUpdateVersion");

// The schedule looks again at least this often, so a suspended machine does
// not push a due check back by the time it slept.
constexpr qint64 maxTimerMs = 3600 * 1000;

} // namespace

Updater::Options Updater::Options::fromSettings()
{
    Options options;
    options.feedUrl = UpdateSettings::feedUrl();
    options.publicKey = UpdateSettings::publicKey();
    options.currentVersion = UpdateSettings::currentVersion();
    return options;
}

Updater::Updater(Services updaterServices, Options updaterOptions, UpdaterUserDriver &userDriver, QObject *parent)
    : QObject(parent)
    , services(updaterServices)
    , options(std::move(updaterOptions))
    , driver(userDriver)
{
    // With UserVerifiedRedirectPolicy, every redirect waits for redirectAllowed, which get emits
    // only after the target passes isAcceptableUrl.
    network.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    // Single shot: reschedule restarts the timer after each tick, so the wait is computed again
    // from the stored last-check date each time.
    scheduleTimer.setSingleShot(true);
    connect(&scheduleTimer, &QTimer::timeout, this, &Updater::tick);
    connect(&driver, &UpdaterUserDriver::choiceMade, this, &Updater::choiceMade);
    connect(&driver, &UpdaterUserDriver::cancelled, this, &Updater::cancelled);
    connect(&services.installer, &PackageInstaller::finished, this, &Updater::installFinished);
    // Seeds the cached value so that setPhase emits only on a real change; this initial value is
    // never emitted.
    lastCanCheck = canCheckForUpdates();
    if (!isConfigured())
        trace(QStringLiteral("[Updater] no feed or no signing key in this build: updates are off"));
}

Updater::~Updater()
{
    // Nothing of a session that ends with the updater may call back into it.
    if (reply) {
        // Disconnecting first keeps the abort, which finishes the reply, from running feedArrived,
        // downloadFinished or the readyRead handler on an updater being destroyed.
        reply->disconnect(this);
        reply->abort();
    }
    if (partial)
        partial->remove();
}

bool Updater::isConfigured() const
{
    // Updates are off unless the feed passes the https-or-loopback rule and the key has the 32
    // bytes that decodePublicKey demands.
    return UpdateSettings::isAcceptableUrl(options.feedUrl) && options.publicKey.size() == 32;
}

bool Updater::canCheckForUpdates() const
{
    // An open offer counts as free because beginCheck shows that same offer again instead of
    // starting a request.
    return isConfigured() && (currentPhase == Phase::idle || currentPhase == Phase::offering);
}

void Updater::setPhase(Phase phase)
{
    currentPhase = phase;
    const bool canCheck = canCheckForUpdates();
    // Example: going from idle to checking on a configured updater turns true into false and
    // emits; going from checking to downloading keeps false and emits nothing.
    if (canCheck != lastCanCheck) {
        lastCanCheck = canCheck;
        Q_EMIT canCheckForUpdatesChanged(canCheck);
    }
}

QString Updater::downloadsDir() const
{
    return services.paths.appDataDir() + QStringLiteral("/Updates");
}

// --- settings ---------------------------------------------------------------

bool Updater::automaticallyChecksForUpdates() const
{
    const QVariant value = services.userDefaults.value(automaticChecksKey);
    // An absent value means on; only a stored false turns automatic checks off.
    return value.isValid() ? value.toBool() : true;
}

void Updater::setAutomaticallyChecksForUpdates(bool enabled)
{
    services.userDefaults.setValue(automaticChecksKey, enabled);
    reschedule();
    Q_EMIT settingsChanged();
}

bool Updater::automaticallyDownloadsUpdates() const
{
    // An absent value converts to false, so automatic downloads stay off until they are set.
    return services.userDefaults.value(automaticDownloadsKey).toBool();
}

void Updater::setAutomaticallyDownloadsUpdates(bool enabled)
{
    services.userDefaults.setValue(automaticDownloadsKey, enabled);
    Q_EMIT settingsChanged();
}

std::optional<QDateTime> Updater::lastUpdateCheckDate() const
{
    // setLastUpdateCheckDate writes UTC ISO text with milliseconds; an absent or unparseable value
    // gives nullopt, which nextCheckDue treats as no check yet.
    const QDateTime date = QDateTime::fromString(services.userDefaults.value(lastCheckKey).toString(),
                                                 Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

void Updater::setLastUpdateCheckDate(const QDateTime &date)
{
    services.userDefaults.setValue(lastCheckKey, date.toUTC().toString(Qt::ISODateWithMs));
    Q_EMIT settingsChanged();
}

QString Updater::skippedVersion() const
{
    return services.userDefaults.value(skippedKey).toString();
}

// --- schedule ---------------------------------------------------------------

void Updater::start()
{
    // Repeated calls keep the first launch time, which nextCheckDue counts the first-check delay
    // from.
    if (started)
        return;
    started = true;
    launchedAt = services.clock.now();
    reschedule();
}

QDateTime Updater::nextCheckDue() const
{
    const QDateTime now = services.clock.now();
    // Never at the very start: the wallpaper comes first.
    QDateTime due = (launchedAt.isValid() ? launchedAt : now).addMSecs(options.firstCheckDelay.count());
    if (const std::optional<QDateTime> last = lastUpdateCheckDate()) {
        // A last check "in the future" (the clock was set back) counts as now.
        const QDateTime byInterval = qMin(*last, now).addMSecs(options.checkInterval.count());
        // Example: launched at 09:00 with a one-minute delay, and last checked yesterday at 10:00
        // with a 24 h interval, gives max(09:01, today 10:00) = 10:00; with no stored check the
        // result is 09:01.
        due = qMax(due, byInterval);
    }
    return due;
}

void Updater::reschedule()
{
    scheduleTimer.stop();
    if (!started || !automaticallyChecksForUpdates() || !isConfigured())
        return;
    const qint64 ms = services.clock.now().msecsTo(nextCheckDue());
    // Clamped to between 1 s and maxTimerMs. An overdue check fires after 1 s, and a check due in
    // 20 hours becomes a one-hour wait after which tick recomputes. The clamp also keeps the int
    // cast in range.
    scheduleTimer.start(static_cast<int>(std::clamp<qint64>(ms, 1000, maxTimerMs)));
}

void Updater::tick()
{
    if (!started || !automaticallyChecksForUpdates())
        return;
    // Only an idle updater starts a scheduled check; during a session or an open offer the tick
    // only reschedules.
    if (currentPhase == Phase::idle && services.clock.now() >= nextCheckDue())
        beginCheck(false);
    // Runs whether or not a check began, which keeps the timer alive through any session.
    reschedule();
}

// --- checking ---------------------------------------------------------------

void Updater::checkForUpdates()
{
    beginCheck(true);
}

void Updater::checkForUpdatesInBackground()
{
    beginCheck(false);
}

QNetworkReply *Updater::get(const QUrl &url, qint64 maxBytes)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(options.transferTimeout.count()));
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Orvella/") + options.currentVersion + QStringLiteral(" (Linux)"));
    QNetworkReply *started = network.get(request);
    // A redirect must keep to the same rule as the address itself.
    connect(started, &QNetworkReply::redirected, started, [started](const QUrl &target) {
        if (UpdateSettings::isAcceptableUrl(target))
            Q_EMIT started->redirectAllowed();
        else
            started->abort();
    });
    // Feeds and notes are small; anything larger is not what was asked for.
    if (maxBytes > 0) {
        // The received count stops an oversized feed or notes page mid-transfer. The aborted reply
        // then finishes with an error that its finished handler treats as a failed load.
        connect(started, &QNetworkReply::downloadProgress, started, [started, maxBytes](qint64 received, qint64) {
            if (received > maxBytes)
                started->abort();
        });
    }
    return started;
}

void Updater::beginCheck(bool userInitiated)
{
    // An open offer is not replaced. A user request marks it as user-initiated and shows it again;
    // a scheduled check leaves it alone.
    if (currentPhase == Phase::offering) {
        // The offer is still open: bring it back rather than ask again.
        if (userInitiated) {
            currentOffer.userInitiated = true;
            driver.showUpdateFound(currentOffer);
        }
        return;
    }
    // During checking, downloading or installing, the request is dropped without a message, even
    // when the user asked.
    if (currentPhase != Phase::idle)
        return;
    if (!isConfigured()) {
        if (userInitiated)
            driver.showError(tr("This copy of Orvella was built without an update feed or signing key, "
                                "so it cannot check for updates."));
        return;
    }
    // For the whole session, interactive decides whether progress, results and errors reach the
    // driver; finishSession resets it.
    interactive = userInitiated;
    setPhase(Phase::checking);
    trace(QStringLiteral("[Updater] checking ") + options.feedUrl.toString()
          + (userInitiated ? QStringLiteral(" (asked)") : QStringLiteral(" (scheduled)")));
    if (interactive)
        driver.showCheckingForUpdates();
    // Stored in reply so that cancelled and the destructor can abort the request, and the finished
    // handler can tell whether it is still current.
    reply = get(options.feedUrl, Appcast::maxDocumentBytes);
    connect(reply, &QNetworkReply::finished, this, [this, feed = reply.data()] { feedArrived(feed); });
}

void Updater::feedArrived(QNetworkReply *feed)
{
    // deleteLater comes before the stale check, so an abandoned reply is still freed.
    feed->deleteLater();
    // A reply cleared by cancelled, or one from an earlier session, is ignored.
    if (feed != reply || currentPhase != Phase::checking)
        return;
    reply = nullptr;
    // The date is stored even when the request fails, so an unreachable server is tried again only
    // after the full interval.
    setLastUpdateCheckDate(services.clock.now());

    if (feed->error() != QNetworkReply::NoError) {
        fail(tr("Orvella could not reach the update server. Check your internet connection and try again.")
             + QStringLiteral("\n\n") + feed->errorString());
        return;
    }
    // At most maxDocumentBytes + 1 bytes are read, so an oversized body reaches the parser with at
    // least one byte too many instead of being cut to the limit.
    const QByteArray body = feed->read(Appcast::maxDocumentBytes + 1);
    QString why;
    const std::optional<QList<AppcastItem>> items = Appcast::parse(body, &why);
    if (!items) {
        fail(tr("The update feed could not be read.") + QStringLiteral("\n\n") + why);
        return;
    }
    const std::optional<AppcastItem> newest = Appcast::newest(*items);
    // Equal or older counts as up to date; a newest item equal to the running version compares as
    // 0.
    if (!newest || AppVersion::compare(newest->version, options.currentVersion) <= 0) {
        trace(QStringLiteral("[Updater] up to date (") + options.currentVersion + QLatin1Char(')'));
        if (interactive)
            driver.showUpToDate(options.currentVersion);
        finishSession();
        return;
    }
    // A skipped version is hidden only from automatic checks; a check the user asks for offers it
    // again.
    if (!interactive && newest->version == skippedVersion()) {
        trace(QStringLiteral("[Updater] ") + newest->version + QStringLiteral(" was skipped by the user"));
        finishSession();
        return;
    }
    // An unsigned item is refused before anything is downloaded.
    if (newest->signature().isEmpty()) {
        fail(tr("Orvella %1 is available, but it is not signed, so it cannot be installed safely.")
                 .arg(newest->displayVersion()));
        return;
    }
    // Copied into the member because the notes handler, the download, verify and installFinished
    // all read item after this call returns.
    item = *newest;
    trace(QStringLiteral("[Updater] found ") + item.version);

    // A quiet session with automatic download skips the offer and the release notes; downloaded
    // then keeps the package until quit.
    if (!interactive && automaticallyDownloadsUpdates()) {
        download(item);
        return;
    }
    if (item.releaseNotesLink.isValid()) {
        trace(QStringLiteral("[Updater] release notes from ") + item.releaseNotesLink.toString());
        reply = get(item.releaseNotesLink, ReleaseNotes::maxBytes);
        // Uses the same stale-reply guard as the feed. A failed notes request still leads to an
        // offer, with a placeholder text.
        connect(reply, &QNetworkReply::finished, this, [this, notes = reply.data()] {
            notes->deleteLater();
            if (notes != reply || currentPhase != Phase::checking)
                return;
            reply = nullptr;
            QString text;
            if (notes->error() == QNetworkReply::NoError)
                text = ReleaseNotes::fromPage(notes->read(ReleaseNotes::maxBytes),
                                              notes->header(QNetworkRequest::ContentTypeHeader).toString(),
                                              item.releaseNotesLink.path());
            else
                text = tr("The release notes could not be loaded.");
            offer(item, text);
        });
        return;
    }
    offer(item, ReleaseNotes::fromHtml(item.description));
}

void Updater::offer(const AppcastItem &found, const QString &notes)
{
    trace(QStringLiteral("[Updater] offering ") + found.version);
    // Kept in currentOffer so that beginCheck can show the same offer again later.
    currentOffer = {found.displayVersion(), options.currentVersion, notes, interactive};
    setPhase(Phase::offering);
    driver.showUpdateFound(currentOffer);
}

void Updater::choiceMade(UpdaterUserDriver::Choice choice)
{
    // A choice that arrives when no offer is open, such as a late click, is ignored.
    if (currentPhase != Phase::offering)
        return;
    switch (choice) {
    case UpdaterUserDriver::Choice::skip:
        // Stores the raw version string, which feedArrived compares with newest->version.
        services.userDefaults.setValue(skippedKey, item.version);
        trace(QStringLiteral("[Updater] skipping ") + item.version);
        finishSession();
        return;
    case UpdaterUserDriver::Choice::remindLater:
        finishSession();
        return;
    case UpdaterUserDriver::Choice::install:
        // Choosing install makes the session interactive, so the download shows progress and the
        // package installs at once instead of waiting for quit.
        interactive = true;
        download(item);
        return;
    }
}

void Updater::cancelled()
{
    // Only the network phases can be cancelled; an offer is answered through choiceMade, and an
    // install through the installer.
    if (currentPhase != Phase::checking && currentPhase != Phase::downloading)
        return;
    trace(QStringLiteral("[Updater] cancelled"));
    if (reply) {
        QNetworkReply *running = reply;
        // reply is cleared before abort, so the finished handlers that abort triggers see a stale
        // reply and return.
        reply = nullptr;
        running->abort();
    }
    if (partial) {
        // Resetting partial also stops downloadFinished, whose guard requires partial.
        partial->remove();
        partial.reset();
    }
    driver.dismissProgress();
    finishSession();
}

void Updater::fail(const QString &message)
{
    // Newlines are flattened so the trace stays on one line; the full message reaches the driver
    // only in an interactive session.
    trace(QStringLiteral("[Updater] ") + QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    if (interactive)
        driver.showError(message);
    finishSession();
}

void Updater::finishSession()
{
    // Every session ends here: quiet mode again, back to idle, and the timer restarted from the
    // new last-check date.
    interactive = false;
    setPhase(Phase::idle);
    reschedule();
}

// --- downloading ------------------------------------------------------------

QString Updater::packagePath(const AppcastItem &found) const
{
    // The version is well formed (checked by the feed parser), so it is safe
    // in a file name; a colon (an epoch) is not wanted there all the same.
    QString version = found.version;
    // Example: version 1:2.3 becomes orvella_1_2.3.deb in the downloads folder.
    version.replace(QLatin1Char(':'), QLatin1Char('_'));
    return downloadsDir() + QStringLiteral("/orvella_") + version + QStringLiteral(".deb");
}

void Updater::download(const AppcastItem &found)
{
    setPhase(Phase::downloading);
    const QString dir = downloadsDir();
    QDir().mkpath(dir);
    // The folder is the user's alone: the package goes to the installer from here.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString target = packagePath(found);

    // A package verified earlier (a download in the background) is used as it is.
    QString why;
    // verify deletes a leftover file that fails, so a bad file is removed before the new download
    // begins.
    if (QFileInfo::exists(target) && verify(target, found, &why)) {
        downloaded(target);
        return;
    }
    // Nothing else is kept: older packages and partial downloads go.
    for (const QFileInfo &old : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (old.absoluteFilePath() != pendingPath)
            QFile::remove(old.absoluteFilePath());
    }
    // Written under a .partial name, so unverified data never sits at the package path that the
    // check above looks for first.
    partial = std::make_unique<QFile>(target + QStringLiteral(".partial"));
    if (!partial->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString error = partial->errorString();
        partial.reset();
        fail(tr("The update could not be saved.") + QStringLiteral("\n\n") + error);
        return;
    }
    overLimit = false;
    // An unknown length is passed as -1, as the progress handler below also does.
    if (interactive)
        driver.showDownloadProgress(0, found.enclosureLength > 0 ? found.enclosureLength : -1);
    trace(QStringLiteral("[Updater] downloading ") + found.enclosureUrl.toString());
    // No maxBytes here; the readyRead handler below enforces the size limit instead.
    reply = get(found.enclosureUrl);
    // The announced length when there is one, otherwise options.maxPackageBytes. Example: an item
    // announcing 5,000,000 bytes is aborted at the chunk that would exceed it.
    const qint64 limit = found.enclosureLength > 0 ? found.enclosureLength : options.maxPackageBytes;
    connect(reply, &QNetworkReply::readyRead, this, [this, limit, download = reply.data()] {
        if (download != reply || !partial)
            return;
        const QByteArray chunk = download->readAll();
        // More than announced is refused at once, without storing the excess.
        if (partial->size() + chunk.size() > limit) {
            // overLimit records why the reply ended, so downloadFinished reports the size and not
            // a network error.
            overLimit = true;
            download->abort();
            return;
        }
        // A short write aborts the transfer; downloadFinished then sees the aborted reply's error.
        if (partial->write(chunk) != chunk.size())
            download->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, found](qint64 received, qint64 total) {
        if (interactive && currentPhase == Phase::downloading)
            driver.showDownloadProgress(received, found.enclosureLength > 0 ? found.enclosureLength
                                                                            : (total > 0 ? total : -1));
    });
    connect(reply, &QNetworkReply::finished, this, &Updater::downloadFinished);
}

void Updater::downloadFinished()
{
    // sender() is the reply that finished; this slot is connected only to download replies.
    auto *download = qobject_cast<QNetworkReply *>(sender());
    download->deleteLater();
    if (download != reply || currentPhase != Phase::downloading || !partial)
        return;
    reply = nullptr;
    if (download->error() == QNetworkReply::NoError) {
        // Bytes still buffered after the last readyRead are appended before the file is closed.
        const QByteArray rest = download->readAll();
        if (!rest.isEmpty())
            partial->write(rest);
    }
    // flush reports whether buffered writes reached the file; a failure counts as a download error
    // below.
    const bool written = partial->flush();
    partial->close();
    const QString partialPath = partial->fileName();
    partial.reset();

    // overLimit is tested before the reply's error, because the abort that set it also produced an
    // error.
    if (overLimit) {
        QFile::remove(partialPath);
        fail(tr("The downloaded update is larger than announced. It was deleted and will not be installed."));
        return;
    }
    if (download->error() != QNetworkReply::NoError || !written) {
        QFile::remove(partialPath);
        fail(tr("The update could not be downloaded.") + QStringLiteral("\n\n") + download->errorString());
        return;
    }
    QString why;
    // verify has already deleted the .partial file on failure, so only the message is left to
    // report.
    if (!verify(partialPath, item, &why)) {
        fail(why);
        return;
    }
    const QString target = packagePath(item);
    // Any older file at the target is removed first because QFile::rename does not overwrite.
    QFile::remove(target);
    if (!QFile::rename(partialPath, target)) {
        QFile::remove(partialPath);
        fail(tr("The update could not be saved."));
        return;
    }
    downloaded(target);
}

bool Updater::verify(const QString &path, const AppcastItem &found, QString *why) const
{
    QFile file(path);
    bool ok = file.open(QIODevice::ReadOnly);
    // With a known length the size must match exactly; with no announced length only the signature
    // is checked.
    if (ok && found.enclosureLength > 0 && file.size() != found.enclosureLength) {
        *why = tr("The downloaded update does not have the announced size. It was deleted and will not be installed.");
        ok = false;
    } else if (ok) {
        // Mapping avoids copying a large package into memory; an empty file or a failed map falls
        // back to readAll.
        const uchar *mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr;
        const QByteArray small = mapped ? QByteArray() : file.readAll();
        const QByteArrayView data = mapped ? QByteArrayView(mapped, file.size()) : QByteArrayView(small);
        // Checked against the key in options, never against anything taken from the feed.
        ok = services.verifier.verifyEd25519(options.publicKey, found.signature(), data);
        if (mapped)
            file.unmap(const_cast<uchar *>(mapped));
        if (!ok)
            *why = tr("The downloaded update is not signed by the maker of Orvella. "
                      "It was deleted and will not be installed.");
    } else {
        *why = tr("The downloaded update could not be read.");
    }
    file.close();
    // Every refusal, including a file that could not be opened, deletes the file at path.
    if (!ok) {
        trace(QStringLiteral("[Updater] refused ") + path);
        QFile::remove(path);
    }
    return ok;
}

void Updater::downloaded(const QString &path)
{
    trace(QStringLiteral("[Updater] verified ") + path);
    // A quiet session keeps the path and the item for applicationWillQuit, which verifies the file
    // again before installing it.
    if (!interactive) {
        // Downloaded in the background: installed when Orvella quits.
        pendingPath = path;
        pendingItem = item;
        finishSession();
        return;
    }
    install(path);
}

// --- installing -------------------------------------------------------------

void Updater::install(const QString &path)
{
    // The installing phase blocks new checks until installFinished moves the phase on.
    setPhase(Phase::installing);
    driver.showInstalling();
    services.installer.install(path);
}

void Updater::installFinished(PackageInstaller::Outcome outcome, const QString &detail)
{
    // While the quit loop runs, the outcome belongs to the install at quit. The package is deleted
    // only after a successful install, and pendingPath is cleared in every case.
    if (quitLoop) {
        trace(QStringLiteral("[Updater] install at quit ended: ")
              + QLatin1String(QMetaEnum::fromType<PackageInstaller::Outcome>().valueToKey(static_cast<int>(outcome))));
        if (outcome == PackageInstaller::Outcome::installed)
            QFile::remove(pendingPath);
        pendingPath.clear();
        quitLoop->quit();
        return;
    }
    if (currentPhase != Phase::installing)
        return;
    // Rebuilt from item, which gives the same path that downloadFinished renamed the package to.
    const QString path = packagePath(item);
    switch (outcome) {
    case PackageInstaller::Outcome::installed:
        trace(QStringLiteral("[Updater] installed ") + item.version);
        QFile::remove(path);
        // A package that was also waiting for quit is no longer pending once it is installed.
        if (pendingPath == path)
            pendingPath.clear();
        driver.dismissProgress();
        finishSession();
        Q_EMIT relaunchRequested();
        return;
    case PackageInstaller::Outcome::cancelled:
        // The user said no to the installer: the verified package stays for later.
        driver.dismissProgress();
        finishSession();
        return;
    case PackageInstaller::Outcome::unavailable:
        // The package is kept, and its path goes to the driver.
        driver.showInstallerUnavailable(path);
        finishSession();
        return;
    case PackageInstaller::Outcome::failed:
        fail(tr("The update could not be installed.") + (detail.isEmpty() ? QString() : QStringLiteral("\n\n") + detail));
        return;
    }
}

void Updater::applicationWillQuit()
{
    // Nothing happens without a pending package, during another session, or while an install at
    // quit is already running.
    if (pendingPath.isEmpty() || currentPhase != Phase::idle || quitLoop)
        return;
    if (!QFileInfo::exists(pendingPath)) {
        pendingPath.clear();
        return;
    }
    // Checked once more right before the installer (running as root) reads it.
    QString why;
    // verify deletes a package that fails here, so it is neither installed nor kept.
    if (!verify(pendingPath, pendingItem, &why)) {
        pendingPath.clear();
        return;
    }
    trace(QStringLiteral("[Updater] installing ") + pendingPath + QStringLiteral(" at quit"));
    QEventLoop loop;
    quitLoop = &loop;
    const QString path = pendingPath;
    // The installer answers asynchronously; the loop waits for it (the
    // desktop may be asking for a password meanwhile).
    QTimer::singleShot(0, this, [this, path] { services.installer.install(path); });
    loop.exec();
    // Cleared after the loop, so installFinished goes back to handling sessions.
    quitLoop = nullptr;
}

} // namespace orvella
