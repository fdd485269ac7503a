/*
 * Keeps config.json in the data folder and runs every read and every read-modify-write of it under
 * one mutex. Both load and update go through read, which falls back to the built-in defaults when
 * the file is missing or cannot be opened or decoded, and traces each new fault only once. update
 * applies the mutation to whatever read returned and moves an undecodable file aside first. It
 * then replaces the file in a single QSaveFile commit. listVideos stands apart and takes no lock:
 * it lists one folder's videos sorted by a numeric, case-insensitive collator.
 */
#include "config/ConfigStore.h"

#include "config/ConfigCoding.h"
#include "platform/Trace.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>
#include <QSaveFile>

#include <algorithm>

namespace orvella {

ConfigStore::ConfigStore(const QString &folderPath)
    : filePath(QDir(folderPath).filePath(QStringLiteral("config.json")))
{
    // Creates any missing parents as well; an existing folder is left as it is.
    QDir().mkpath(folderPath);
}

// Runs only with `queue` held, by load and update, because it changes lastReportedFailure. The
// outcome lets update tell an absent file from a broken one.
PlaylistConfig ConfigStore::read(ReadOutcome &outcome) const
{
    QFile file(filePath);
    if (!file.exists()) {
        // A missing file is no fault, so the next fault is traced even if its text matches the
        // last one.
        lastReportedFailure.clear();
        outcome = ReadOutcome::missing;
        return PlaylistConfig::defaultConfig();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        outcome = ReadOutcome::unreadable;
        // Open errors share the once-per-fault tracing with decode failures.
        reportUnreadable(QStringLiteral("cannot be opened (") + file.errorString() + QLatin1Char(')'));
        return PlaylistConfig::defaultConfig();
    }
    QString failure;
    const auto decoded = decodePlaylistConfig(file.readAll(), &failure);
    if (!decoded) {
        outcome = ReadOutcome::unreadable;
        reportUnreadable(failure);
        return PlaylistConfig::defaultConfig();
    }
    // A good read resets the tracing: fault A, then a good read, then fault A again traces A
    // twice.
    lastReportedFailure.clear();
    outcome = ReadOutcome::decoded;
    return *decoded;
}

void ConfigStore::reportUnreadable(const QString &failure) const
{
    // Components read the file every second; one line per new fault is enough.
    if (failure == lastReportedFailure)
        return;
    lastReportedFailure = failure;
    trace(QStringLiteral("[ConfigStore] config.json is unreadable, using the defaults: ") + failure);
}

PlaylistConfig ConfigStore::load() const
{
    // The lock is held through the read because read updates lastReportedFailure.
    QMutexLocker lock(&queue);
    ReadOutcome outcome{};
    return read(outcome);
}

void ConfigStore::setAsideUnreadableDocument() const
{
    // The user's settings may be one typo away from readable: keep them.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    // The name has the form config.json.unreadable-yyyyMMddTHHmmssZ; a second fault within the
    // same second gets -2, then -3 and so on.
    QString target = filePath + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = filePath + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    // If the rename fails, the file stays in place and the save in update replaces it.
    if (QFile::rename(filePath, target))
        trace(QStringLiteral("[ConfigStore] kept unreadable config.json as ") + QFileInfo(target).fileName());
    else
        trace(QStringLiteral("[ConfigStore] could not keep unreadable config.json aside"));
}

void ConfigStore::update(const std::function<void(PlaylistConfig &)> &mutation)
{
    QMutexLocker lock(&queue);
    ReadOutcome outcome{};
    // A missing or unreadable file yields the defaults, so the file written then holds the
    // defaults plus this one change.
    PlaylistConfig config = read(outcome);
    mutation(config);

    // Must run after the read and before the save below, which would otherwise replace the broken
    // file.
    if (outcome == ReadOutcome::unreadable)
        setAsideUnreadableDocument();

    // QSaveFile writes a temporary and swaps it in on commit, so a reader sees the old file or the
    // new one, whole.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        trace(QStringLiteral("[ConfigStore] write failed: ") + file.errorString());
        return;
    }
    file.write(encodePlaylistConfig(config));
    // A failed write also makes the commit fail, so errors are traced here.
    if (!file.commit())
        trace(QStringLiteral("[ConfigStore] write failed: ") + file.errorString());
}

QStringList ConfigStore::listVideos(const QString &folderPath)
{
    const QDir dir(folderPath);
    // An empty path is rejected here, since QDir would take it as the current directory.
    if (folderPath.isEmpty() || !dir.exists() || !dir.isReadable())
        return {};

    // Hidden entries are left out by not asking for them; anything else with a
    // video extension counts, as the player will decide what it can open.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);

    QStringList names;
    for (const QFileInfo &entry : entries) {
        // The suffix is lowered, so "Clip.MOV" matches "mov".
        if (videoExtensions().contains(entry.suffix().toLower()))
            names.append(entry.fileName());
    }

    QLocale locale = QLocale::system();
    // The C locale has no real collation rules, so US English stands in for it.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    // With numeric mode, "clip 2" sorts before "clip 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so names that collate equal keep their directory order.
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });

    QStringList paths;
    paths.reserve(names.size());
    for (const QString &name : names)
        paths.append(dir.absoluteFilePath(name));
    return paths;
}

} // namespace orvella
