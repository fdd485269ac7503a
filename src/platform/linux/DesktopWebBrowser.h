#pragma once

#include "platform/WebBrowser.h"

namespace orvella {

// QDesktopServices for opening; a desktop entry in the user's applications
// folder plus xdg-mime for the URL scheme.
class DesktopWebBrowser final : public WebBrowser
{
public:
    // Where the entry goes and which program it starts; the defaults are the
    // user's applications folder and the running executable.
    explicit DesktopWebBrowser(QString applicationsDir = {}, QString executable = {});

    bool openUrl(const QUrl &url) override;
    void registerUrlScheme(const QString &scheme) override;

    // The desktop entry that makes `executable` the handler of `scheme`.
    static QString desktopEntry(const QString &executable, const QString &scheme);
    static QString desktopFileName() { return QStringLiteral("orvella.desktop"); }

private:
    QString applicationsDir;
    QString executable;
};

} // namespace orvella
