/*
 * Turns the gap between a date and now into words. The gap in seconds picks the unit up to days;
 * from a week on, whole calendar months decide between weeks, months and years. A count of one day
 * or longer gets its own word, such as "yesterday". Other counts are written with the locale's
 * digits and wrapped as "ago" or "in".
 */
#include "settings/RelativeDateText.h"

#include <cstdlib>

namespace orvella {

namespace {

enum class Unit { second, minute, hour, day, week, month, year };

// Whole calendar months from `earlier` to `later`.
int monthsBetween(const QDateTime &earlier, const QDateTime &later)
{
    const QDate a = earlier.date();
    const QDate b = later.date();
    int months = (b.year() - a.year()) * 12 + (b.month() - a.month());
    // The raw difference counts a month as soon as the calendar month turns, so step back one when
    // the day or time is not yet reached. For 31 January to 1 March the raw count is 2, but 31
    // January plus 2 months is 31 March, which is after 1 March, so the result is 1.
    if (months > 0 && earlier.addMonths(months) > later)
        --months;
    return std::max(0, months);
}

} // namespace

QString RelativeDateText::format(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    const qint64 difference = now.secsTo(date); // negative: in the past
    const bool past = difference < 0;
    const qint64 seconds = std::llabs(difference);
    if (seconds < 1)
        return tr("now");

    Unit unit;
    qint64 count;
    if (seconds < 60) {
        unit = Unit::second;
        count = seconds;
    } else if (seconds < 3600) {
        unit = Unit::minute;
        count = seconds / 60;
    } else if (seconds < 86400) {
        unit = Unit::hour;
        count = seconds / 3600;
    } else if (seconds < 7 * 86400) {
        unit = Unit::day;
        count = seconds / 86400;
    } else {
        // Months run from the earlier time to the later, whichever side now is on. A span of a
        // week or more that is still under one whole month is told in weeks: 20 days gives "2
        // weeks ago".
        const int months = past ? monthsBetween(date, now) : monthsBetween(now, date);
        if (months == 0) {
            unit = Unit::week;
            count = seconds / (7 * 86400);
        } else if (months < 12) {
            unit = Unit::month;
            count = months;
        } else {
            unit = Unit::year;
            count = months / 12;
        }
    }

    // One of a unit of days and longer has its own name.
    if (count == 1) {
        switch (unit) {
        case Unit::day: return past ? tr("yesterday") : tr("tomorrow");
        case Unit::week: return past ? tr("last week") : tr("next week");
        case Unit::month: return past ? tr("last month") : tr("next month");
        case Unit::year: return past ? tr("last year") : tr("next year");
        default: break;
        }
    }

    const QString number = locale.toString(count);
    QString amount;
    switch (unit) {
    case Unit::second: amount = count == 1 ? tr("%1 second").arg(number) : tr("%1 seconds").arg(number); break;
    case Unit::minute: amount = count == 1 ? tr("%1 minute").arg(number) : tr("%1 minutes").arg(number); break;
    case Unit::hour: amount = count == 1 ? tr("%1 hour").arg(number) : tr("%1 hours").arg(number); break;
    case Unit::day: amount = tr("%1 days").arg(number); break;
    case Unit::week: amount = tr("%1 weeks").arg(number); break;
    case Unit::month: amount = tr("%1 months").arg(number); break;
    case Unit::year: amount = tr("%1 years").arg(number); break;
    }
    return past ? tr("%1 ago").arg(amount) : tr("in %1").arg(amount);
}

} // namespace orvella
