#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace orvella {

// A time told relative to now in whole words, naming the nearest units as
// people do: "now", "30 seconds ago", "5 minutes ago", "yesterday",
// "3 days ago", "last week", "2 months ago", "last year", "in 2 hours",
// "tomorrow". Numbers are written the locale's way.
class RelativeDateText
{
    Q_DECLARE_TR_FUNCTIONS(RelativeDateText)
public:
    static QString format(const QDateTime &date, const QDateTime &now, const QLocale &locale = QLocale());
};

} // namespace orvella
