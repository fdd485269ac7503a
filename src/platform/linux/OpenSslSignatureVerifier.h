#pragma once

#include "platform/SignatureVerifier.h"

namespace orvella {

// Ed25519 through the EVP interface of OpenSSL 3.
class OpenSslSignatureVerifier final : public SignatureVerifier
{
public:
    bool verifyEd25519(const QByteArray &publicKey, const QByteArray &signature,
                       QByteArrayView data) const override;
};

} // namespace orvella
