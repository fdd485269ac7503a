#pragma once

#include "platform/SignatureVerifier.h"

namespace orvella {

// Accepts (or refuses) every signature and counts the checks.
class FakeSignatureVerifier final : public SignatureVerifier
{
public:
    bool verifyEd25519(const QByteArray &, const QByteArray &, QByteArrayView) const override
    {
        ++checks;
        return accept;
    }
    bool accept = true;
    mutable int checks = 0;
};

} // namespace orvella
