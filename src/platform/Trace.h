#pragma once

#include <QString>

#include <functional>

namespace orvella {

// The one diagnostic trace routine. Silent unless ORVELLA_TRACE=1, in which
// case lines go to stderr. Tests install a sink to read what was traced.
void trace(const QString &line);

using TraceSink = std::function<void(const QString &)>;

// Replaces the active sink and returns the previous one; an empty sink
// restores the default behaviour.
TraceSink setTraceSink(TraceSink sink);

} // namespace orvella
