/*
 * Orders version strings the way Debian packages are ordered. split breaks a string into a numeric
 * epoch, the upstream part and the revision after the last dash. compare checks the epoch first,
 * then each of the other two with comparePart, which walks both strings in alternating runs of
 * non-digits, compared character by character through order, and digits, compared as numbers.
 * isWellFormed is a separate character check that compare does not call.
 */
#include "shell/AppVersion.h"

#include <QRegularExpression>

namespace orvella::AppVersion {
namespace {

// The order of a non-digit character: "~" first, then the end of the part,
// then letters, then everything else.
int order(QChar c)
{
    // "~" ranks below the end of a part (0), so 1.0~rc1 < 1.0.
    if (c == QLatin1Char('~'))
        return -1;
    if (c.isNull())
        return 0;
    // Non-letters are shifted by 256, so "+" (43 + 256 = 299) sorts after "z" (122).
    if (c.isLetter())
        return c.unicode();
    return c.unicode() + 256;
}

QChar at(const QString &s, qsizetype i)
{
    // Past the end reads as a null character, which order ranks as 0 and which the digit loops
    // stop at.
    return i < s.size() ? s.at(i) : QChar();
}

int comparePart(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() || j < b.size()) {
        // Non-digit runs, character by character.
        while ((i < a.size() && !a.at(i).isDigit()) || (j < b.size() && !b.at(j).isDigit())) {
            // A side that is at a digit or at its end contributes a null character, so it ranks as
            // the end of the run.
            const QChar ca = i < a.size() && !a.at(i).isDigit() ? a.at(i) : QChar();
            const QChar cb = j < b.size() && !b.at(j).isDigit() ? b.at(j) : QChar();
            const int difference = order(ca) - order(cb);
            if (difference != 0)
                return difference;
            if (!ca.isNull())
                ++i;
            if (!cb.isNull())
                ++j;
        }
        // Digit runs, as numbers of any length.
        while (at(a, i) == QLatin1Char('0'))
            ++i;
        while (at(b, j) == QLatin1Char('0'))
            ++j;
        qsizetype endA = i;
        qsizetype endB = j;
        while (endA < a.size() && a.at(endA).isDigit())
            ++endA;
        while (endB < b.size() && b.at(endB).isDigit())
            ++endB;
        // With zeros gone, the longer run is the larger number, whatever its length, with no
        // integer conversion to overflow.
        if (endA - i != endB - j)
            return (endA - i) < (endB - j) ? -1 : 1;
        // Equal-length digit runs compare the same character by character as by value.
        const int digits = QStringView(a).mid(i, endA - i).compare(QStringView(b).mid(j, endB - j));
        if (digits != 0)
            return digits;
        i = endA;
        j = endB;
    }
    return 0;
}

struct Parts
{
    qulonglong epoch = 0;
    QString upstream;
    QString revision;
};

Parts split(const QString &version)
{
    Parts parts;
    QString rest = version;
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    // A colon at index 0 is not an epoch; a non-numeric prefix leaves the whole string as the
    // upstream part with epoch 0.
    if (colon > 0) {
        bool ok = false;
        parts.epoch = rest.left(colon).toULongLong(&ok);
        if (ok)
            rest = rest.mid(colon + 1);
        else
            parts.epoch = 0;
    }
    // The last dash splits, so "1.2-3-4" gives upstream "1.2-3" and revision "4".
    const qsizetype dash = rest.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0) {
        parts.upstream = rest.left(dash);
        parts.revision = rest.mid(dash + 1);
    } else {
        parts.upstream = rest;
    }
    return parts;
}

int sign(int value)
{
    // comparePart returns raw differences of order values; this maps them to -1, 0 or 1.
    return (value > 0) - (value < 0);
}

} // namespace

int compare(const QString &a, const QString &b)
{
    const Parts pa = split(a.trimmed());
    const Parts pb = split(b.trimmed());
    // The epoch outranks everything else: 1:0.1 is newer than 9.9.
    if (pa.epoch != pb.epoch)
        return pa.epoch < pb.epoch ? -1 : 1;
    if (const int upstream = comparePart(pa.upstream, pb.upstream); upstream != 0)
        return sign(upstream);
    return sign(comparePart(pa.revision, pb.revision));
}

bool isWellFormed(const QString &version)
{
    // An optional numeric epoch with a colon, then a digit and at most 63 more of these
    // characters.
    static const QRegularExpression allowed(QStringLiteral("^(\\d+:)?[0-9][A-Za-z0-9.+~-]{0,63}$"));
    return allowed.match(version).hasMatch();
}

} // namespace orvella::AppVersion
