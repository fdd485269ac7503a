/*
 * Records each URL opened and each scheme registered, in call order, and reports every open as
 * successful.
 */
#pragma once

#include "platform/WebBrowser.h"

#include <QList>
#include <QStringList>

namespace orvella {

class FakeWebBrowser final : public WebBrowser
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    void registerUrlScheme(const QString &scheme) override { registered.append(scheme); }

    QList<QUrl> opened;
    QStringList registered;
};

} // namespace orvella
