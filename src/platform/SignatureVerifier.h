#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace orvella {

// Checks that downloaded data comes from whoever holds the private key.
class SignatureVerifier
{
public:
    virtual ~SignatureVerifier() = default;

    // True only when `signature` (64 bytes) is a valid Ed25519 signature of
    // `data` by `publicKey` (the 32 raw bytes). Anything malformed is false.
    virtual bool verifyEd25519(const QByteArray &publicKey, const QByteArray &signature,
                               QByteArrayView data) const = 0;
};

} // namespace orvella
