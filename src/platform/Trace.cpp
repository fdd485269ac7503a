/*
 * Sends each trace line to the installed sink when there is one, and otherwise to stderr only when
 * ORVELLA_TRACE is exactly "1". One mutex guards both the sink swap and every call, so a sink runs
 * with that lock held and must not call trace itself.
 */
#include "platform/Trace.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace orvella {
namespace {

QMutex &sinkMutex()
{
    static QMutex mutex;
    return mutex;
}

TraceSink &activeSink()
{
    static TraceSink sink;
    return sink;
}

bool stderrEnabled()
{
    // Read once, on the first call that gets past the sink; later changes to the variable have no
    // effect.
    static const bool enabled = qEnvironmentVariable("ORVELLA_TRACE") == QLatin1String("1");
    return enabled;
}

} // namespace

void trace(const QString &line)
{
    // Background queues trace too, so the sink is guarded.
    QMutexLocker lock(&sinkMutex());
    if (const TraceSink &sink = activeSink()) {
        sink(line);
        return;
    }
    if (stderrEnabled()) {
        const QByteArray bytes = line.toUtf8();
        std::fprintf(stderr, "%s\n", bytes.constData());
        std::fflush(stderr);
    }
}

TraceSink setTraceSink(TraceSink sink)
{
    QMutexLocker lock(&sinkMutex());
    // The sink is moved out and the new one moved in under the same lock, so no trace call sees it
    // half replaced.
    TraceSink previous = std::move(activeSink());
    activeSink() = std::move(sink);
    return previous;
}

} // namespace orvella
