/*
 * Manages one desktop autostart entry file: reports its state, writes it and removes it, but only
 * touches a file whose ownership key reads exactly "true". owner() is the common gate that status,
 * registerApp and unregisterApp each call first: it classifies the file as absent, ours or the
 * user's and hands back its text. status then checks that the program named by the Exec line can
 * still be found and that neither disabling key is set. registerApp writes through QSaveFile, so a
 * failed write leaves any earlier file as it was.
 */
#include "platform/linux/XdgAutostartLoginItem.h"

#include "platform/Trace.h"
#include "platform/linux/DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace orvella {
namespace {

// The entry counts as ours only when this key's value is exactly "true"; any other value, or no
// key at all, makes it the user's.
const QString ownerKey = QStringLiteral("X-Orvella-LoginItem");

bool isTrue(const QString &value)
{
    // Exact and case-sensitive: "True" or "yes" count as not true.
    return value == QLatin1String("true");
}

bool isFalse(const QString &value)
{
    // Only an exact "false" switches the entry off; a missing key gives an empty value and leaves
    // it enabled.
    return value == QLatin1String("false");
}

// Whether the program an Exec line names can still be started.
bool programExists(const QString &program)
{
    // An empty name, as when no program can be taken from the Exec line, counts as missing.
    if (program.isEmpty())
        return false;
    // A bare name such as "orvella" is searched on PATH. A name with any slash is checked as a
    // file, and a relative one is taken against the current directory.
    if (!program.contains(QLatin1Char('/')))
        return !QStandardPaths::findExecutable(program).isEmpty();
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable();
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString autostartDir, QString executable)
    : autostartDir(std::move(autostartDir))
    , executable(std::move(executable))
{
}

QString XdgAutostartLoginItem::entryPath() const
{
    // With no folder given, this is the generic config location plus "/autostart", e.g.
    // ~/.config/autostart/orvella.desktop.
    const QString dir = !autostartDir.isEmpty()
        ? autostartDir
        : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    return dir + QStringLiteral("/orvella.desktop");
}

QString XdgAutostartLoginItem::programPath() const
{
    return !executable.isEmpty() ? executable : QCoreApplication::applicationFilePath();
}

XdgAutostartLoginItem::Owner XdgAutostartLoginItem::owner(QString *entry) const
{
    QFile file(entryPath());
    if (!file.exists())
        return Owner::none;
    // An entry we cannot read is not one we can vouch for: it stays the user's.
    if (!file.open(QIODevice::ReadOnly))
        return Owner::user;
    *entry = QString::fromUtf8(file.read(256 * 1024));
    // At most 256 KiB is read, so a key written past that point is not seen and the entry counts
    // as the user's.
    return isTrue(DesktopEntry::value(*entry, ownerKey)) ? Owner::orvella : Owner::user;
}

LoginItemStatus XdgAutostartLoginItem::status() const
{
    QString entry;
    switch (owner(&entry)) {
    case Owner::none:
        return LoginItemStatus::notRegistered;
    case Owner::user:
        trace(QStringLiteral("[LaunchAtLogin] ") + entryPath()
              + QStringLiteral(" was not written by Orvella; it is left alone and counts as not registered"));
        return LoginItemStatus::notRegistered;
    case Owner::orvella:
        break;
    }
    // This is checked before the disabling keys, so a vanished program reports notFound even when
    // Hidden is true.
    if (!programExists(DesktopEntry::programOfExec(DesktopEntry::value(entry, QStringLiteral("Exec")))))
        return LoginItemStatus::notFound;
    // The desktop's own session settings switch an entry off with these keys.
    if (isTrue(DesktopEntry::value(entry, QStringLiteral("Hidden")))
        || isFalse(DesktopEntry::value(entry, QStringLiteral("X-GNOME-Autostart-enabled"))))
        return LoginItemStatus::notRegistered;
    return LoginItemStatus::enabled;
}

std::optional<QString> XdgAutostartLoginItem::registerApp()
{
    const QString path = entryPath();
    QString entry;
    // An absent entry or one of ours is (re)written; only a user's entry is refused.
    if (owner(&entry) == Owner::user)
        return QStringLiteral("the autostart entry %1 was not written by Orvella; it is left as it is").arg(path);

    const QByteArray bytes = DesktopEntry::autostartForExecutable(programPath()).toUtf8();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create the folder of %1").arg(path);
    QSaveFile file(path);
    // A short write skips commit, so QSaveFile discards its temporary file and any earlier entry
    // stays in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

std::optional<QString> XdgAutostartLoginItem::unregisterApp()
{
    const QString path = entryPath();
    QString entry;
    switch (owner(&entry)) {
    case Owner::none:
        // Nothing to remove counts as success.
        return std::nullopt;
    case Owner::user:
        return QStringLiteral("the autostart entry %1 was not written by Orvella; it is left as it is").arg(path);
    case Owner::orvella:
        break;
    }
    QFile file(path);
    if (!file.remove())
        return QStringLiteral("cannot remove %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

} // namespace orvella
