#pragma once

#include <QString>
#include <QUrl>

namespace orvella {

// The user's default web browser, and the way back from it: the desktop must
// know that URLs of the application's own scheme belong to this program.
class WebBrowser
{
public:
    virtual ~WebBrowser() = default;

    // Opens the address in the default browser; false when nothing took it.
    virtual bool openUrl(const QUrl &url) = 0;
    // Makes the desktop hand URLs of `scheme` to this program (idempotent).
    virtual void registerUrlScheme(const QString &scheme) = 0;
};

} // namespace orvella
