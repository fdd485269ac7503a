/*
 * Gives each persisted enumeration a raw string through an EnumTable specialisation. rawValue,
 * enumFromRaw and allCases all walk that table in its listed order. So the table is the only place
 * that sets both the stored string and the picker order. Adding an enum case means adding its row
 * here as well.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

namespace orvella {

// Persisted choices. Each is stored as its raw string; the declared order is
// the order shown in pickers. C++ keywords get a trailing underscore.

enum class AppAppearance { system, light, dark };
// static_ is stored as "static".
enum class PlaybackOrderPattern { fromStart, fromEnd, random, static_ };
enum class VideoRenderPattern { fill, fit, stretch };
enum class OverlayMaterial { regular, thick, ultraThin, chrome };

// Left undefined, so using an enumeration that has no table fails to compile.
template <typename E>
struct EnumTable;

template <>
struct EnumTable<AppAppearance>
{
    // The array size must equal the number of rows listed.
    static constexpr std::array<std::pair<AppAppearance, const char *>, 3> cases{{
        {AppAppearance::system, "system"},
        {AppAppearance::light, "light"},
        {AppAppearance::dark, "dark"},
    }};
};

template <>
struct EnumTable<PlaybackOrderPattern>
{
    static constexpr std::array<std::pair<PlaybackOrderPattern, const char *>, 4> cases{{
        {PlaybackOrderPattern::fromStart, "fromStart"},
        {PlaybackOrderPattern::fromEnd, "fromEnd"},
        {PlaybackOrderPattern::random, "random"},
        {PlaybackOrderPattern::static_, "static"},
    }};
};

template <>
struct EnumTable<VideoRenderPattern>
{
    static constexpr std::array<std::pair<VideoRenderPattern, const char *>, 3> cases{{
        {VideoRenderPattern::fill, "fill"},
        {VideoRenderPattern::fit, "fit"},
        {VideoRenderPattern::stretch, "stretch"},
    }};
};

template <>
struct EnumTable<OverlayMaterial>
{
    static constexpr std::array<std::pair<OverlayMaterial, const char *>, 4> cases{{
        {OverlayMaterial::regular, "regular"},
        {OverlayMaterial::thick, "thick"},
        {OverlayMaterial::ultraThin, "ultraThin"},
        {OverlayMaterial::chrome, "chrome"},
    }};
};

template <typename E>
QString rawValue(E value)
{
    // Linear search; a value with no row gives an empty string.
    for (const auto &[candidate, raw] : EnumTable<E>::cases) {
        if (candidate == value)
            return QString::fromLatin1(raw);
    }
    return {};
}

// Exact, case-sensitive match of a raw string; empty for a string that names no case.
template <typename E>
std::optional<E> enumFromRaw(const QString &raw)
{
    for (const auto &[candidate, text] : EnumTable<E>::cases) {
        // "Static" or " static" matches nothing.
        if (raw == QLatin1String(text))
            return candidate;
    }
    return std::nullopt;
}

template <typename E>
QList<E> allCases()
{
    QList<E> list;
    // Order follows the table rows, which is the picker order.
    for (const auto &entry : EnumTable<E>::cases)
        list.append(entry.first);
    return list;
}

} // namespace orvella
