/*
 * Supplies the update feed address, the signing key and the running version from build-time
 * macros. The environment may replace only the feed, and only with an address that passes
 * isAcceptableUrl.
 */
#include "shell/UpdateSettings.h"

#include "platform/SecureUrl.h"
#include "platform/Trace.h"

namespace orvella::UpdateSettings {

bool isAcceptableUrl(const QUrl &url)
{
    return SecureUrl::isHttpsOrLoopback(url);
}

QUrl resolveFeedUrl(const QString &overrideText, const QString &builtIn)
{
    if (!overrideText.isEmpty()) {
        const QUrl candidate(overrideText, QUrl::StrictMode);
        if (isAcceptableUrl(candidate))
            return candidate;
        trace(QStringLiteral("[Updater] ignored ORVELLA_UPDATE_FEED_URL: only https or a loopback address is accepted"));
    }
    return QUrl(builtIn, QUrl::StrictMode);
}

QUrl feedUrl()
{
    // Resolved on the first call and kept in a function-local static, so later changes to the
    // environment have no effect.
    static const QUrl url = resolveFeedUrl(qEnvironmentVariable("ORVELLA_UPDATE_FEED_URL"),
                                           QStringLiteral(ORVELLA_UPDATE_FEED_URL));
    return url;
}

QByteArray decodePublicKey(const QString &base64)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // A base64 error or any length other than 32 yields an empty array, which
    // Updater::isConfigured treats as no key.
    if (!decoded || decoded.decoded.size() != 32)
        return {};
    return decoded.decoded;
}

QByteArray publicKey()
{
    return decodePublicKey(QStringLiteral(ORVELLA_UPDATE_PUBLIC_KEY));
}

QString currentVersion()
{
    return QStringLiteral(ORVELLA_VERSION);
}

} // namespace orvella::UpdateSettings
