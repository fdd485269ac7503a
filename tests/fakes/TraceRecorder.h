/*
 * Routes traces into lines while alive: construction installs an appending sink and keeps what
 * setTraceSink hands back, and destruction reinstalls it, so nested recorders must end in reverse
 * order.
 */
#pragma once

#include "platform/Trace.h"

#include <QStringList>

namespace orvella {

// Collects trace lines for as long as it lives.
class TraceRecorder
{
public:
    TraceRecorder()
        : previous(setTraceSink([this](const QString &line) { lines.append(line); }))
    {
    }
    ~TraceRecorder() { setTraceSink(std::move(previous)); }
    // Not copyable, because the sink captures this object and the kept sink must be reinstalled
    // once.
    TraceRecorder(const TraceRecorder &) = delete;
    TraceRecorder &operator=(const TraceRecorder &) = delete;

    bool contains(const QString &fragment) const
    {
        for (const QString &line : lines) {
            if (line.contains(fragment))
                return true;
        }
        return false;
    }

    QStringList lines;

private:
    TraceSink previous;
};

} // namespace orvella
