#include "platform/linux/DesktopWebBrowser.h"

#include "platform/Trace.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace orvella {
namespace {

// Quoting of one Exec argument, then escaping for a desktop-entry string value.
QString execArgument(const QString &argument)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9/._+-]+$"));
    if (plain.match(argument).hasMatch())
        return argument;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted.append(QLatin1Char('\\'));
        if (c == QLatin1Char('%'))
            quoted.append(QLatin1Char('%'));
        quoted.append(c);
    }
    quoted.append(QLatin1Char('"'));
    return quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

void runTool(const QString &program, const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        trace(QStringLiteral("[WebBrowser] ") + program + QStringLiteral(" not found; skipped"));
        return;
    }
    QProcess process;
    process.start(path, arguments);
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
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Orvella\n"
                          "GenericName=Live Wallpaper\n"
                          "Comment=Looping videos as the desktop wallpaper\n"
                          "Exec=%1 %u\n"
                          "Icon=orvella\n"
                          "Terminal=false\n"
                          "Categories=Utility;DesktopSettings;\n"
                          "MimeType=x-scheme-handler/%2;\n"
                          "StartupNotify=false\n"
                          "NoDisplay=false\n")
        .arg(execArgument(executable), scheme);
}

void DesktopWebBrowser::registerUrlScheme(const QString &scheme)
{
    const QString dir = !applicationsDir.isEmpty()
        ? applicationsDir
        : QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString program = !executable.isEmpty() ? executable : QCoreApplication::applicationFilePath();
    if (dir.isEmpty() || program.isEmpty())
        return;

    const QString path = dir + QLatin1Char('/') + desktopFileName();
    const QByteArray entry = desktopEntry(program, scheme).toUtf8();
    QFile existing(path);
    // Only a new or moved program touches the desktop's files.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == entry)
        return;
    existing.close();

    QDir().mkpath(dir);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size() || !file.commit()) {
        trace(QStringLiteral("[WebBrowser] could not write ") + path);
        return;
    }
    trace(QStringLiteral("[WebBrowser] installed ") + path);
    runTool(QStringLiteral("update-desktop-database"), {dir});
    runTool(QStringLiteral("xdg-mime"), {QStringLiteral("default"), desktopFileName(),
                                        QStringLiteral("x-scheme-handler/") + scheme});
}

} // namespace orvella
