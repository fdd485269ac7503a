#pragma once

#include <QString>

namespace orvella {

// The desktop families whose wallpaper and lock screen Orvella knows how to set.
enum class DesktopFamily { gnome, cinnamon, mate, kde, xfce, other };

// From XDG_CURRENT_DESKTOP (a colon-separated list, most specific first).
DesktopFamily desktopFamilyFrom(const QString &currentDesktop);
DesktopFamily runningDesktopFamily();

// GVariant text of a string, as gsettings reads it: single quotes, with
// backslashes and quotes escaped, so a path is always one plain value.
QString gvariantString(const QString &text);
// The string inside gsettings' printed GVariant ('...' or "..."); empty if none.
QString parseGVariantString(const QString &printed);
// A local path from a file URL or a plain absolute path; empty otherwise.
QString localPathFromPicture(const QString &uriOrPath);

} // namespace orvella
