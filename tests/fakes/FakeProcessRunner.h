/*
 * Logs every run and takes its answer from a handler the test installs. A mutex guards the handler
 * and the run log, so run() may be called on any thread while the test reads the log.
 */
#pragma once

#include "platform/ProcessRunner.h"

#include <QMutex>
#include <QStringList>

#include <functional>

namespace orvella {

// Answers tool runs from a handler the test installs and records every run
// as "program arg1 arg2 ...". Without a handler a run fails to launch.
class FakeProcessRunner final : public ProcessRunner
{
public:
    using Handler = std::function<ProcessResult(const QString &program, const QStringList &arguments)>;

    ProcessResult run(const QString &program, const QStringList &arguments) override
    {
        // The handler is copied under the lock and called after the lock is released. A slow
        // handler therefore does not hold up other runs, and a handler can call setHandler or
        // commandLines without deadlocking on this non-recursive mutex.
        Handler current;
        {
            QMutexLocker locker(&lock);
            runs.append(QStringList{program} + arguments);
            current = handler;
        }
        return current ? current(program, arguments) : ProcessResult{};
    }

    void setHandler(Handler h)
    {
        QMutexLocker locker(&lock);
        handler = std::move(h);
    }
    QStringList commandLines() const
    {
        QMutexLocker locker(&lock);
        QStringList lines;
        for (const QStringList &run : runs)
            lines.append(run.join(QLatin1Char(' ')));
        return lines;
    }
    int count(const QString &program) const
    {
        QMutexLocker locker(&lock);
        int n = 0;
        for (const QStringList &run : runs)
            n += run.first() == program ? 1 : 0;
        return n;
    }

    // Builds the result of a process that started and exited with the given code and standard
    // output.
    static ProcessResult exited(int code, const QByteArray &output = {})
    {
        ProcessResult result;
        result.started = true;
        result.exitCode = code;
        result.standardOutput = output;
        return result;
    }

private:
    mutable QMutex lock;
    Handler handler;
    QList<QStringList> runs;
};

} // namespace orvella
