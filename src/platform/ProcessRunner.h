#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvella {

struct ProcessResult
{
    bool started = false;     // false when the program could not be launched
    int exitCode = -1;        // meaningful only when started and not crashed
    bool crashed = false;
    QByteArray standardOutput;
};

// Runs a system tool to completion. Arguments are passed as they are, never
// through a shell. May be called from any thread; it blocks until the tool
// exits (or a generous bound passes, when it is killed and reported as crashed).
class ProcessRunner
{
public:
    virtual ~ProcessRunner() = default;
    virtual ProcessResult run(const QString &program, const QStringList &arguments) = 0;
};

} // namespace orvella
