/*
 * Decides the backend and web site addresses once per process. An environment override is used
 * only if isAcceptableBaseUrl accepts it, otherwise the build's value is used, and each result is
 * kept in a function-local static.
 */
#include "account/AccountSettings.h"

#include "platform/SecureUrl.h"
#include "platform/Trace.h"

namespace orvella::AccountSettings {

bool isAcceptableBaseUrl(const QUrl &url)
{
    // Paths are appended to it: a query or fragment would swallow them.
    return !url.hasQuery() && !url.hasFragment() && SecureUrl::isHttpsOrLoopback(url);
}

QUrl resolveBaseUrl(const QString &overrideText, const QString &builtIn, const char *settingName)
{
    if (!overrideText.isEmpty()) {
        // Parsed in strict mode. A rejected override is traced by setting name only, never by its
        // text.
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
    // Computed on the first call and kept for the life of the process, so later changes to the
    // variable have no effect.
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
