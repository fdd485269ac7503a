/*
 * Builds and reads the program's desktop entries from the embedded templates. forExecutable and
 * autostartForExecutable load a template and pass it through withExecutable, which rewrites each
 * Exec line's program with execArgument. programOfExec goes the other way, undoing both escaping
 * layers to recover the program, and value reads raw keys from the [Desktop Entry] group.
 */
#include "platform/linux/DesktopEntry.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace orvella {
namespace {

QString embedded(const QString &resource)
{
    QFile file(resource);
    // The templates are compiled into the binary, so a missing one ends the process rather than
    // writing a broken entry.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Orvella: an embedded desktop entry is missing");
    return QString::fromUtf8(file.readAll());
}

// Undoes the string escapes of a desktop-entry value (\s \n \t \r \\).
QString unescapeString(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone trailing backslash has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        if (next == QLatin1Char('s'))
            out.append(QLatin1Char(' '));
        else if (next == QLatin1Char('n'))
            out.append(QLatin1Char('\n'));
        else if (next == QLatin1Char('t'))
            out.append(QLatin1Char('\t'));
        else if (next == QLatin1Char('r'))
            out.append(QLatin1Char('\r'));
        else
            out.append(next);
    }
    return out;
}

} // namespace

// String escapes are undone first, then the Exec quoting. For example the raw value
// "/opt/my\\sapp/orvella" %u becomes "/opt/my app/orvella" %u, and then /opt/my app/orvella.
QString DesktopEntry::programOfExec(const QString &execValue)
{
    const QString line = unescapeString(execValue);
    QString program;
    qsizetype i = 0;
    if (line.startsWith(QLatin1Char('"'))) {
        bool closed = false;
        for (i = 1; i < line.size(); ++i) {
            const QChar c = line.at(i);
            // Inside quotes a backslash takes the next character literally, so \" does not close
            // the quote.
            if (c == QLatin1Char('\\') && i + 1 < line.size()) {
                program.append(line.at(++i));
            } else if (c == QLatin1Char('"')) {
                closed = true;
                ++i;
                break;
            } else {
                program.append(c);
            }
        }
        // An unclosed quote gives no program at all, rather than a guess.
        if (!closed)
            return {};
    } else {
        while (i < line.size() && line.at(i) != QLatin1Char(' '))
            program.append(line.at(i++));
    }
    // Exec doubles a literal percent sign, so %% turns back into one %.
    return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

// Wraps the argument in Exec quoting, then applies the string-level escaping on top. For example
// a$b becomes "a\$b" and then "a\\$b", while /usr/bin/orvella matches the plain set and is
// returned unchanged.
QString DesktopEntry::execArgument(const QString &argument)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9/._+-]+$"));
    if (plain.match(argument).hasMatch())
        return argument;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted.append(QLatin1Char('\\'));
        // A percent sign is doubled, so it is never read as a field code like %u.
        if (c == QLatin1Char('%'))
            quoted.append(QLatin1Char('%'));
        quoted.append(c);
    }
    quoted.append(QLatin1Char('"'));
    // The second escaping layer doubles every backslash, including those just added for the
    // quoting.
    return quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

QString DesktopEntry::withExecutable(const QString &entry, const QString &executable)
{
    QStringList lines = entry.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (!line.startsWith(QLatin1String("Exec=")))
            continue;
        // Only our own template's lines reach here; their arguments need no
        // unescaping, so the rest is kept as written.
        const QString value = line.mid(5);
        // Everything from the first space on, with that space, is kept, so the template's field
        // codes follow the new program.
        const qsizetype space = value.indexOf(QLatin1Char(' '));
        const QString rest = space < 0 ? QString() : value.mid(space);
        line = QStringLiteral("Exec=") + execArgument(executable) + rest;
    }
    return lines.join(QLatin1Char('\n'));
}

QString DesktopEntry::forExecutable(const QString &executable, const QString &scheme)
{
    QStringList lines = withExecutable(embedded(QStringLiteral(":/orvella/orvella.desktop")), executable)
                            .split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // The whole MimeType line is replaced, so only the one scheme handler is claimed.
        if (line.startsWith(QLatin1String("MimeType=")))
            line = QStringLiteral("MimeType=x-scheme-handler/") + scheme + QLatin1Char(';');
    }
    return lines.join(QLatin1Char('\n'));
}

QString DesktopEntry::autostartForExecutable(const QString &executable)
{
    return withExecutable(embedded(QStringLiteral(":/orvella/orvella-autostart.desktop")), executable);
}

QString DesktopEntry::value(const QString &entry, const QString &key)
{
    bool inMainGroup = false;
    // Lines above any group header, or in any other group, are skipped, and the first matching key
    // wins. A localised key such as Name[de] doesn't match Name, because the key is compared
    // exactly.
    for (QString line : entry.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        // Keys may carry spaces around the equals sign.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || line.left(equals).trimmed() != key)
            continue;
        return line.mid(equals + 1).trimmed();
    }
    return {};
}

} // namespace orvella
