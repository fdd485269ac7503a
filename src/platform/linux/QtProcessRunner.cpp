/*
 * Runs one program synchronously and fills a ProcessResult; an empty program or a failed start
 * returns with started still false, and only standard output is kept.
 */
#include "platform/linux/QtProcessRunner.h"

#include <QProcess>

namespace orvella {

ProcessResult QtProcessRunner::run(const QString &program, const QStringList &arguments)
{
    ProcessResult result;
    if (program.isEmpty())
        return result;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Input comes from the null device, so a tool that reads input sees end of file at once
    // instead of waiting out the timeout.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs))
        return result;
    result.started = true;
    if (!process.waitForFinished(timeoutMs)) {
        // After a timeout the process is killed and given one more second to end; the result
        // counts as crashed with exit code and output left unset.
        process.kill();
        process.waitForFinished(1000);
        result.crashed = true;
        return result;
    }
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.standardOutput = process.readAllStandardOutput();
    return result;
}

} // namespace orvella
