/*
 * Sorts XDG_CURRENT_DESKTOP into one of the known families, and converts strings to and from the
 * GVariant text that gsettings reads and prints. It also reduces a picture setting to a local
 * path.
 */
#include "platform/linux/DesktopEnvironment.h"

#include <QStringList>
#include <QUrl>

namespace orvella {

DesktopFamily desktopFamilyFrom(const QString &currentDesktop)
{
    // The first recognised name wins, so "ubuntu:GNOME" skips ubuntu and gives gnome; an empty or
    // unknown list gives other.
    const QStringList names = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &raw : names) {
        const QString name = raw.trimmed().toLower();
        if (name == QLatin1String("kde"))
            return DesktopFamily::kde;
        if (name == QLatin1String("xfce"))
            return DesktopFamily::xfce;
        if (name == QLatin1String("x-cinnamon") || name == QLatin1String("cinnamon"))
            return DesktopFamily::cinnamon;
        if (name == QLatin1String("mate"))
            return DesktopFamily::mate;
        if (name == QLatin1String("gnome") || name == QLatin1String("unity") || name == QLatin1String("budgie")
            || name == QLatin1String("pantheon") || name == QLatin1String("gnome-flashback"))
            return DesktopFamily::gnome;
    }
    return DesktopFamily::other;
}

DesktopFamily runningDesktopFamily()
{
    return desktopFamilyFrom(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

QString gvariantString(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // Backslashes are doubled before quotes are escaped, so the quote's own backslash isn't
    // doubled: it's becomes 'it\'s'.
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString parseGVariantString(const QString &printed)
{
    const QString text = printed.trimmed();
    if (text.size() < 2)
        return {};
    const QChar quote = text.front();
    if ((quote != QLatin1Char('\'') && quote != QLatin1Char('"')) || text.back() != quote)
        return {};
    QString value;
    // Only the characters between the matching quotes are read; each backslash drops out and keeps
    // the character after it.
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        QChar c = text.at(i);
        // A backslash just before the closing quote has nothing to escape and is kept.
        if (c == QLatin1Char('\\') && i + 2 < text.size())
            c = text.at(++i);
        value.append(c);
    }
    return value;
}

QString localPathFromPicture(const QString &uriOrPath)
{
    const QString text = uriOrPath.trimmed();
    // A plain absolute path passes as it is; a file URL is decoded to its path; any other scheme
    // or relative text gives empty.
    if (text.startsWith(QLatin1Char('/')))
        return text;
    const QUrl url(text);
    if (url.isLocalFile())
        return url.toLocalFile();
    return {};
}

} // namespace orvella
