#pragma once

#include <QString>

namespace orvella {

// Counting and cutting text in user-perceived characters (grapheme clusters),
// so that an emoji or a letter with combining marks counts as one.
qsizetype characterCount(const QString &text);
QString leftCharacters(const QString &text, qsizetype count);

} // namespace orvella
