/*
 * Opens URLs through QDesktopServices and registers the URL scheme by writing a desktop entry,
 * then refreshing the desktop's tools. registerUrlScheme writes only when the entry's bytes differ
 * from what is on disk. The two external tools then run in turn, each blocking the caller.
 */
#include "platform/linux/DesktopWebBrowser.h"

#include "platform/Trace.h"
#include "platform/linux/DesktopEntry.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace orvella {
namespace {

void runTool(const QString &program, const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        trace(QStringLiteral("[WebBrowser] ") + program + QStringLiteral(" not found; skipped"));
        return;
    }
    QProcess process;
    process.start(path, arguments);
    // Waits up to 10 seconds. A failure is only traced, with the tool's stderr, and is never
    // reported to the caller.
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        trace(QStringLiteral("[WebBrowser] ") + program + QStringLiteral(" failed: ")
              + QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
}

} // namespace

DesktopWebBrowser::DesktopWebBrowser(QString applicationsDir, QString executable)
    : applicationsDir(std::move(applicationsDir))
    , executable(std::move(executable))
{
}

bool DesktopWebBrowser::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

QString DesktopWebBrowser::desktopEntry(const QString &executable, const QString &scheme)
{
    return DesktopEntry::forExecutable(executable, scheme);
}

void DesktopWebBrowser::registerUrlScheme(const QString &scheme)
{
    // Empty constructor arguments fall back to the user's applications folder and the running
    // executable.
    const QString dir = !applicationsDir.isEmpty()
        ? applicationsDir
        : QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString program = !executable.isEmpty() ? executable : QCoreApplication::applicationFilePath();
    // With no folder or no program there is nowhere, or nothing, to register.
    if (dir.isEmpty() || program.isEmpty())
        return;

    const QString path = dir + QLatin1Char('/') + desktopFileName();
    const QByteArray entry = desktopEntry(program, scheme).toUtf8();
    QFile existing(path);
    // Only a new or moved program touches the desktop's files.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == entry)
        return;
    // Released before QSaveFile replaces the file at the same path.
    existing.close();

    QDir().mkpath(dir);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the old entry only on commit, so a short
    // write leaves the old entry in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size() || !file.commit()) {
        trace(QStringLiteral("[WebBrowser] could not write ") + path);
        return;
    }
    trace(QStringLiteral("[WebBrowser] installed ") + path);
    // The database is refreshed before xdg-mime names the entry as the scheme's default handler.
    runTool(QStringLiteral("update-desktop-database"), {dir});
    runTool(QStringLiteral("xdg-mime"), {QStringLiteral("default"), desktopFileName(),
                                        QStringLiteral("x-scheme-handler/") + scheme});
}

} // namespace orvella
