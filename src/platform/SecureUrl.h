#pragma once

#include <QUrl>

namespace orvella::SecureUrl {

// Whether a URL may carry what Orvella sends or fetch what it installs: https
// anywhere, plain http only to this machine (the local servers of tests and
// trials), and never with credentials in the URL itself.
bool isHttpsOrLoopback(const QUrl &url);

} // namespace orvella::SecureUrl
