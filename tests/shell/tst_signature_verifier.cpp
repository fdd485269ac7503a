/*
 * Checks OpenSslSignatureVerifier::verifyEd25519 against signatures made by TestSigningKey, which
 * runs the openssl tool inside a temporary folder. initTestCase makes two keys, each in its own
 * folder. Each row then takes a good signature over the same data and changes one thing before
 * verifying. Only the untouched case may verify.
 */
#include "fakes/TestSigningKey.h"
#include "platform/linux/OpenSslSignatureVerifier.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orvella;

// OpenSSL's Ed25519 against signatures the openssl tool makes.
class SignatureVerifierTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    std::unique_ptr<TestSigningKey> key;
    std::unique_ptr<TestSigningKey> otherKey;
    // The data is 16 × 1000 = 16000 bytes, so index 100 exists.
    const QByteArray data = QByteArray("orvella package ").repeated(1000);

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The second key gets its own folder so that its files do not overwrite the first key's.
        QDir().mkpath(dir.path() + QStringLiteral("/other"));
        key = std::make_unique<TestSigningKey>(dir.path());
        otherKey = std::make_unique<TestSigningKey>(dir.path() + QStringLiteral("/other"));
        QVERIFY2(key->isValid() && otherKey->isValid(), "the openssl tool could not make a key");
    }

    void verifies_data()
    {
        // Picks the change that the switch below applies.
        QTest::addColumn<int>("case_");
        QTest::addColumn<bool>("valid");
        QTest::newRow("signed by the key") << 0 << true;
        QTest::newRow("one byte changed") << 1 << false;
        QTest::newRow("one byte more") << 2 << false;
        QTest::newRow("another key's signature") << 3 << false;
        QTest::newRow("signature cut short") << 4 << false;
        QTest::newRow("key cut short") << 5 << false;
        QTest::newRow("empty signature") << 6 << false;
        QTest::newRow("a key of zeros") << 7 << false;
    }
    void verifies()
    {
        QFETCH(int, case_);
        QFETCH(bool, valid);
        QByteArray publicKey = key->publicKey();
        QByteArray signature = key->sign(data);
        QByteArray signedData = data;
        // An Ed25519 signature is 64 bytes.
        QCOMPARE(signature.size(), 64);
        switch (case_) {
        // Flips the lowest bit of byte 100.
        case 1: signedData[100] = char(signedData[100] ^ 1); break;
        case 2: signedData.append('x'); break;
        case 3: signature = otherKey->sign(data); break;
        case 4: signature.chop(1); break;
        case 5: publicKey.chop(1); break;
        case 6: signature.clear(); break;
        case 7: publicKey = QByteArray(32, '\0'); break;
        default: break;
        }
        const OpenSslSignatureVerifier verifier;
        QCOMPARE(verifier.verifyEd25519(publicKey, signature, signedData), valid);
    }
};

QTEST_GUILESS_MAIN(SignatureVerifierTest)
#include "tst_signature_verifier.moc"
