#include "platform/linux/DesktopEntry.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace orvella {

QString DesktopEntry::execArgument(const QString &argument)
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

QString DesktopEntry::forExecutable(const QString &executable, const QString &scheme)
{
    QFile embedded(QStringLiteral(":/orvella/orvella.desktop"));
    if (!embedded.open(QIODevice::ReadOnly))
        qFatal("Orvella: the embedded desktop entry is missing");
    QStringList lines = QString::fromUtf8(embedded.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.startsWith(QLatin1String("Exec=")))
            line = QStringLiteral("Exec=") + execArgument(executable) + QStringLiteral(" %u");
        else if (line.startsWith(QLatin1String("MimeType=")))
            line = QStringLiteral("MimeType=x-scheme-handler/") + scheme + QLatin1Char(';');
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace orvella
