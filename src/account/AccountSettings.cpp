#include "account/AccountSettings.h"

#include "platform/Trace.h"

#include <QHostAddress>

namespace orvella::AccountSettings {

bool isAcceptableBaseUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QUrl resolveBaseUrl(const QString &overrideText, const QString &builtIn, const char *settingName)
{
    if (!overrideText.isEmpty()) {
        const QUrl candidate(overrideText, QUrl::StrictMode);
        if (isAcceptableBaseUrl(candidate))
            return candidate;
        trace(QStringLiteral("[API] ignored ") + QLatin1String(settingName)
              + QStringLiteral(": only https or a loopback address is accepted"));
    }
    return QUrl(builtIn, QUrl::StrictMode);
}

QUrl backendBaseUrl()
{
    static const QUrl url = resolveBaseUrl(qEnvironmentVariable("ORVELLA_BACKEND_URL"),
                                           QStringLiteral(ORVELLA_BACKEND_BASE_URL), "ORVELLA_BACKEND_URL");
    return url;
}

QUrl webSiteBaseUrl()
{
    static const QUrl url = resolveBaseUrl(qEnvironmentVariable("ORVELLA_WEBSITE_URL"),
                                           QStringLiteral(ORVELLA_WEBSITE_BASE_URL), "ORVELLA_WEBSITE_URL");
    return url;
}

} // namespace orvella::AccountSettings
