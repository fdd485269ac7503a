#pragma once

#include "platform/PackageInstaller.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTimer>

namespace orvella {

// Records what it was handed (the path and the bytes the file had then) and
// answers with `outcome` from the event loop, or waits for finish() when
// `answerAutomatically` is off.
class FakePackageInstaller final : public PackageInstaller
{
    Q_OBJECT
public:
    void install(const QString &packagePath) override
    {
        installed.append(packagePath);
        QFile file(packagePath);
        contents.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        if (answerAutomatically)
            QTimer::singleShot(0, this, [this] { finish(outcome, detail); });
    }
    void finish(Outcome result, const QString &text = {}) { Q_EMIT finished(result, text); }

    Outcome outcome = Outcome::installed;
    QString detail;
    bool answerAutomatically = true;
    QStringList installed;
    QList<QByteArray> contents;
};

} // namespace orvella
