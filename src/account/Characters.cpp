/*
 * Counts and cuts text by grapheme boundaries found with QTextBoundaryFinder.
 */
#include "account/Characters.h"

#include <QTextBoundaryFinder>

namespace orvella {

qsizetype characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // toNextBoundary returns -1 past the end, so empty text counts 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString leftCharacters(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (qsizetype characters = 0; characters < count; ++characters) {
        const qsizetype next = finder.toNextBoundary();
        // Asking for more characters than exist returns the whole text; a count of 0 or less gives
        // an empty string.
        if (next < 0)
            return text;
        position = next;
    }
    return text.left(position);
}

} // namespace orvella
