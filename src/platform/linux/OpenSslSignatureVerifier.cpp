/*
 * Checks an Ed25519 signature with OpenSSL's EVP interface. The raw public key becomes an
 * EVP_PKEY, a verify context is set up with no separate digest, and one call checks the whole
 * message. Each OpenSSL object is held by a unique_ptr with its matching free function, so every
 * early return releases what was made.
 */
#include "platform/linux/OpenSslSignatureVerifier.h"

#include <openssl/evp.h>

#include <memory>

namespace orvella {
namespace {

struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

constexpr qsizetype publicKeyBytes = 32;
constexpr qsizetype signatureBytes = 64;

} // namespace

bool OpenSslSignatureVerifier::verifyEd25519(const QByteArray &publicKey, const QByteArray &signature,
                                             QByteArrayView data) const
{
    // A key or signature of any other size is refused before OpenSSL is asked to parse it.
    if (publicKey.size() != publicKeyBytes || signature.size() != signatureBytes)
        return false;
    const std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
        static_cast<size_t>(publicKey.size())));
    if (!key)
        return false;
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // Digest and engine are null because Ed25519 does its own hashing; the result is true only
    // when EVP_DigestVerify returns exactly 1.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Ed25519 signs the whole message in one pass: there is no streaming form.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char *>(data.data()),
                            static_cast<size_t>(data.size()))
        == 1;
}

} // namespace orvella
