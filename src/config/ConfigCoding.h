#pragma once

#include "config/PlaylistConfig.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace orvella {

// The JSON form of config.json. Reading is all-or-nothing: a wrong type, an
// unknown enumeration string or a missing required key fails the whole read;
// `failure`, when given, then says which key and why.
std::optional<PlaylistConfig> decodePlaylistConfig(const QByteArray &json, QString *failure = nullptr);

// Compact JSON with every key, in field order; dates as whole-second UTC.
QByteArray encodePlaylistConfig(const PlaylistConfig &config);

// ISO 8601 internet date-time ("2025-03-01T09:30:00Z" or with an offset),
// whole seconds, whose UTC time falls in the years 1 to 9999.
std::optional<QDateTime> parseInternetDateTime(const QString &text);
QString formatInternetDateTime(const QDateTime &date);

} // namespace orvella
