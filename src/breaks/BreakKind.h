#pragma once

#include <QString>

namespace orvella {

enum class BreakKind { mini, long_ };

// The case name, as trace lines write it.
inline QString breakKindName(BreakKind kind)
{
    return kind == BreakKind::long_ ? QStringLiteral("long") : QStringLiteral("mini");
}

} // namespace orvella
