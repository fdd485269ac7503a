#pragma once

#include <QObject>
#include <QString>

namespace orvella {

// Hands a downloaded, verified package of the program to the system's
// installer, which asks the user for permission in its own way.
class PackageInstaller : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        installed,
        failed,
        cancelled,   // the user declined (for example the password prompt)
        unavailable, // the system has no installer the program can use
    };
    Q_ENUM(Outcome)

    using QObject::QObject;
    ~PackageInstaller() override = default;

    // Starts installing the package file; ends in exactly one finished().
    virtual void install(const QString &packagePath) = 0;

Q_SIGNALS:
    // `detail` describes a failure in the installer's words; empty otherwise.
    void finished(orvella::PackageInstaller::Outcome outcome, const QString &detail);
};

} // namespace orvella
