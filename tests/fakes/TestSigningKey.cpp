/*
 * Creates an Ed25519 key pair by running the openssl command-line tool, and signs data through
 * temporary files in the same folder. If key generation fails, publicKeyBytes stays empty and
 * isValid() is false.
 */
#include "fakes/TestSigningKey.h"

#include <QFile>
#include <QProcess>
#include <QUuid>

namespace orvella {
namespace {

bool openssl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    // Waits up to 20 seconds. A timeout, a crash, a missing tool or a non-zero exit all count as
    // failure.
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TestSigningKey::TestSigningKey(const QString &folder)
    : dir(folder)
    , keyPath(folder + QStringLiteral("/signing-key.pem"))
{
    const QString publicDer = dir + QStringLiteral("/signing-key.pub.der");
    // If either step fails, the constructor returns early and leaves publicKeyBytes empty.
    if (!openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"),
                  QStringLiteral("-out"), keyPath})
        || !openssl({QStringLiteral("pkey"), QStringLiteral("-in"), keyPath, QStringLiteral("-pubout"),
                     QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"), publicDer}))
        return;
    // The DER form ends with the raw key.
    publicKeyBytes = readAll(publicDer).right(32);
}

QByteArray TestSigningKey::sign(const QByteArray &data) const
{
    // A fresh UUID names the temporary files, so repeated sign calls on the same folder do not
    // overwrite each other's files.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString input = dir + QStringLiteral("/to-sign-") + name;
    const QString output = input + QStringLiteral(".sig");
    QFile file(input);
    // A failed open or a short write returns an empty signature.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    file.close();
    // -rawin makes openssl sign the bytes themselves rather than a digest, which Ed25519 signing
    // with pkeyutl requires.
    const bool signedOk = openssl({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-inkey"),
                                   keyPath, QStringLiteral("-rawin"), QStringLiteral("-in"), input,
                                   QStringLiteral("-out"), output});
    const QByteArray signature = signedOk ? readAll(output) : QByteArray();
    // Both temporary files are removed whether or not signing succeeded.
    QFile::remove(input);
    QFile::remove(output);
    // An Ed25519 signature is 64 bytes, so any other size, including an empty read, is returned as
    // empty.
    return signature.size() == 64 ? signature : QByteArray();
}

} // namespace orvella
