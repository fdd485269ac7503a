/*
 * Decodes the item's base64 Ed25519 signature, returning it only when strict decoding succeeds and
 * yields exactly 64 bytes.
 */
#include "shell/AppcastItem.h"

namespace orvella {

QByteArray AppcastItem::signature() const
{
    const auto decoded = QByteArray::fromBase64Encoding(edSignature.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 64)
        return {};
    return decoded.decoded;
}

} // namespace orvella
