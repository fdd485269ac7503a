#pragma once

#include <QByteArray>
#include <QString>

namespace orvella {

// An Ed25519 key pair made for one test with the openssl tool, in `dir`:
// signs like the maker of Orvella signs its packages.
class TestSigningKey
{
public:
    explicit TestSigningKey(const QString &dir);

    bool isValid() const { return publicKeyBytes.size() == 32; }
    // The 32 raw bytes, and their base64 text (the build setting's form).
    QByteArray publicKey() const { return publicKeyBytes; }
    QString publicKeyBase64() const { return QString::fromLatin1(publicKeyBytes.toBase64()); }
    QString privateKeyPath() const { return keyPath; }

    // The 64-byte signature of `data`, and its base64 text; empty on failure.
    QByteArray sign(const QByteArray &data) const;
    QString signBase64(const QByteArray &data) const { return QString::fromLatin1(sign(data).toBase64()); }

private:
    QString dir;
    QString keyPath;
    QByteArray publicKeyBytes;
};

} // namespace orvella
