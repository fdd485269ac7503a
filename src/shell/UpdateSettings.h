#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace orvella {

// Where updates come from, the key their packages must be signed with, and
// the version that runs. The feed and the key are build settings; the
// environment may override the feed (ORVELLA_UPDATE_FEED_URL), never the key.
namespace UpdateSettings {

// Updates and their notes travel over https only, or plain http to the
// loopback interface (tests, a local feed).
bool isAcceptableUrl(const QUrl &url);

// The override when it is acceptable, otherwise the build's feed.
QUrl resolveFeedUrl(const QString &overrideText, const QString &builtIn);

QUrl feedUrl();
// The raw 32 bytes of the build's public key; empty when the build has none
// or it is malformed.
QByteArray publicKey();
// Decodes a base64 Ed25519 public key; empty unless it is exactly 32 bytes.
QByteArray decodePublicKey(const QString &base64);
// The running program's version, as the package carries it.
QString currentVersion();

} // namespace UpdateSettings
} // namespace orvella
