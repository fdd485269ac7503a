/*
 * Hashes a connector name's UTF-8 bytes with FNV-1a into a decimal key, and keys a nameless
 * display by a hash of its object's address instead.
 */
#include "platform/ScreenKey.h"

#include <QHash>

namespace orvella {

std::uint32_t fnv1a32(const QByteArray &bytes)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : bytes) {
        // The byte is widened as unsigned, so non-ASCII bytes don't sign-extend into the hash.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

QString screenKeyForConnector(const QString &connectorName)
{
    return QString::number(fnv1a32(connectorName.toUtf8()));
}

QString unknownScreenKey(const void *identity)
{
    return QStringLiteral("unknown-") + QString::number(qHash(reinterpret_cast<quintptr>(identity)));
}

} // namespace orvella
