// The "exp" claim of whatever the backend hands over as an access token.
#include "account/TokenRefresher.h"

#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString token = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<QDateTime> expiry = orvella::TokenRefresher::accessTokenExpiry(token);
    if (expiry)
        static_cast<void>(expiry->toSecsSinceEpoch());
    return 0;
}
