#pragma once

#include <QString>

namespace orvella {

// The program's desktop entry. There is one source, data/orvella.desktop.in:
// installed for the desktop's menus and embedded here, so that every copy the
// program writes for the user differs from it only where it must.
class DesktopEntry
{
public:
    // The embedded entry with its Exec lines starting `executable` and its
    // MimeType claiming URLs of `scheme`.
    static QString forExecutable(const QString &executable, const QString &scheme);

    // The embedded login item template (made from the same entry) with its
    // Exec line starting `executable`.
    static QString autostartForExecutable(const QString &executable);

    // `argument` quoted for an Exec line, then escaped for a desktop-entry string.
    static QString execArgument(const QString &argument);

    // The program an Exec value starts (its first argument, unescaped and
    // unquoted); empty when there is none or the quoting is broken.
    static QString programOfExec(const QString &execValue);

    // Every Exec line of `entry` with its program replaced by `executable`,
    // the arguments kept.
    static QString withExecutable(const QString &entry, const QString &executable);

    // The value of `key` in the [Desktop Entry] group of `entry`, as written
    // (no unescaping); empty when absent.
    static QString value(const QString &entry, const QString &key);
};

} // namespace orvella
