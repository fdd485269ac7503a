#pragma once

#include <QString>

namespace orvella {

// The program's desktop entry. There is one source, data/orvella.desktop.in:
// installed for the desktop's menus and embedded here, so that every copy the
// program writes for the user differs from it only where it must.
class DesktopEntry
{
public:
    // The embedded entry with its Exec line starting `executable` and its
    // MimeType claiming URLs of `scheme`.
    static QString forExecutable(const QString &executable, const QString &scheme);

    // `argument` quoted for an Exec line, then escaped for a desktop-entry string.
    static QString execArgument(const QString &argument);
};

} // namespace orvella
