/*
 * Maps each sidebar section to its raw name, translatable title and symbol through one constant
 * table whose order is the sidebar order. Every lookup is a linear scan of that table.
 */
#include "settings/SidebarSection.h"

#include <QCoreApplication>

#include <array>

namespace orvella::SidebarSections {
namespace {

// One table entry. The title is only marked with QT_TRANSLATE_NOOP in the "SidebarSection"
// context, so title() must translate it at lookup time with that same context.
struct Row
{
    SidebarSection section;
    const char *raw;
    const char *title;
    const char *symbol;
};

constexpr std::array<Row, 8> rows{{
    {SidebarSection::playlist, "playlist", QT_TRANSLATE_NOOP("SidebarSection", "Playlist"), "play.rectangle"},
    {SidebarSection::library, "library", QT_TRANSLATE_NOOP("SidebarSection", "Library"), "photo.stack"},
    {SidebarSection::displays, "displays", QT_TRANSLATE_NOOP("SidebarSection", "Displays"), "display.2"},
    {SidebarSection::breakReminder, "breakReminder", QT_TRANSLATE_NOOP("SidebarSection", "Break Reminder"),
     "figure.walk.motion"},
    {SidebarSection::profile, "profile", QT_TRANSLATE_NOOP("SidebarSection", "Profile"), "person.crop.circle"},
    {SidebarSection::support, "support", QT_TRANSLATE_NOOP("SidebarSection", "Support"), "lifepreserver"},
    {SidebarSection::advanced, "advanced", QT_TRANSLATE_NOOP("SidebarSection", "Advanced"), "gearshape"},
    {SidebarSection::about, "about", QT_TRANSLATE_NOOP("SidebarSection", "About"), "info.circle"},
}};

const Row &rowOf(SidebarSection section)
{
    for (const Row &row : rows) {
        if (row.section == section)
            return row;
    }
    // Reached only for a value not listed in the table; such a value falls back to the first row,
    // playlist.
    return rows.front();
}

} // namespace

const QList<SidebarSection> &allCases()
{
    // Built once, on the first call, in table order.
    static const QList<SidebarSection> list = [] {
        QList<SidebarSection> sections;
        for (const Row &row : rows)
            sections.append(row.section);
        return sections;
    }();
    return list;
}

QString rawValue(SidebarSection section)
{
    return QString::fromLatin1(rowOf(section).raw);
}

std::optional<SidebarSection> fromName(const QString &name)
{
    // Trimming and dropping every dash and underscore lets " break-reminder" or "BREAK_REMINDER"
    // match "breakReminder". It also makes "play-list" match playlist.
    QString folded = name.trimmed();
    folded.remove(QLatin1Char('-'));
    folded.remove(QLatin1Char('_'));
    // An empty or unknown name matches no row and yields nullopt.
    for (const Row &row : rows) {
        if (folded.compare(QLatin1String(row.raw), Qt::CaseInsensitive) == 0)
            return row.section;
    }
    return std::nullopt;
}

QString title(SidebarSection section)
{
    return QCoreApplication::translate("SidebarSection", rowOf(section).title);
}

QString symbol(SidebarSection section)
{
    return QString::fromLatin1(rowOf(section).symbol);
}

} // namespace orvella::SidebarSections
