#pragma once

#include <QString>
#include <QUrl>

namespace orvella {

// Where the backend and the web site live. Both are build settings that the
// environment may override (ORVELLA_BACKEND_URL, ORVELLA_WEBSITE_URL).
namespace AccountSettings {

// Secrets travel to these addresses: https only, except plain http to the
// loopback interface for tests and local trials.
bool isAcceptableBaseUrl(const QUrl &url);

// The override when it is acceptable, otherwise the build's value.
QUrl resolveBaseUrl(const QString &overrideText, const QString &builtIn, const char *settingName);

QUrl backendBaseUrl();
QUrl webSiteBaseUrl();

} // namespace AccountSettings
} // namespace orvella
