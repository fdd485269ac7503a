#pragma once

#include <QString>

namespace orvella {

// What the About pane says about the program, as the build and the running
// application give it. Empty fields fall back when shown.
struct ApplicationInfo
{
    QString displayName;
    QString name;
    QString version;
    QString rightsNotice;

    // The running application's names, the build's version and notice.
    static ApplicationInfo ofThisBuild();

    // The display name, else the name, else "Orvella".
    QString shownName() const;
    // The version, else an em dash.
    QString shownVersion() const;
};

} // namespace orvella
