#pragma once

#include <QString>

#include <cstdint>

namespace orvella {

// A display's key is the decimal text of a stable 32-bit number: the FNV-1a
// hash of its connector name, so it survives a relaunch. A display that has no
// name gets "unknown-" plus a hash of its object identity, which does not.
std::uint32_t fnv1a32(const QByteArray &bytes);
QString screenKeyForConnector(const QString &connectorName);
QString unknownScreenKey(const void *identity);

} // namespace orvella
