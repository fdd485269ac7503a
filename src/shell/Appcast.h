#pragma once

#include "shell/AppcastItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvella {

// The update feed: RSS 2.0 with the sparkle namespace, one <item> per
// release, each with a version, a Debian package as its <enclosure> (url,
// length, type, sparkle:edSignature) and release notes (a
// sparkle:releaseNotesLink or a <description>).
class Appcast
{
public:
    // The feed's installable items in document order: those with a
    // well-formed version and a Debian package at an acceptable address
    // (https, or http to loopback). Nothing when the document is not a feed.
    static std::optional<QList<AppcastItem>> parse(const QByteArray &document, QString *error = nullptr);

    // The newest of `items`; nothing when there are none.
    static std::optional<AppcastItem> newest(const QList<AppcastItem> &items);

    static constexpr qsizetype maxDocumentBytes = 2 * 1024 * 1024;
};

} // namespace orvella
