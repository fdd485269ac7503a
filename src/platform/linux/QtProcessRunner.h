#pragma once

#include "platform/ProcessRunner.h"

namespace orvella {

// Runs tools with QProcess, without a shell. A tool that does not finish
// within the bound is killed and reported as crashed.
class QtProcessRunner final : public ProcessRunner
{
public:
    explicit QtProcessRunner(int timeoutMs = 30000)
        : timeoutMs(timeoutMs)
    {
    }
    ProcessResult run(const QString &program, const QStringList &arguments) override;

private:
    int timeoutMs;
};

} // namespace orvella
