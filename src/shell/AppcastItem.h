#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

namespace orvella {

// One release in the update feed.
struct AppcastItem
{
    QString title;
    QString version;            // compared with the running version
    QString shortVersionString; // shown to the user; the version when absent
    QUrl releaseNotesLink;      // notes on a page of their own, or
    QString description;        // notes inline (HTML)
    QDateTime pubDate;

    QUrl enclosureUrl;
    qint64 enclosureLength = 0; // 0: not announced
    QString enclosureType;
    QString edSignature;        // base64 of the 64-byte Ed25519 signature

    QString displayVersion() const { return shortVersionString.isEmpty() ? version : shortVersionString; }
    // The 64 raw bytes of the signature; empty when absent or malformed.
    QByteArray signature() const;
};

} // namespace orvella
