/*
 * Sends an opt-in usage heartbeat with device and build details: one at start, then from a timer
 * whenever the last successful heartbeat is old enough. The time of that success is kept in user
 * defaults as seconds since the epoch, so it survives restarts. Only a success moves it.
 */
#include "account/TelemetryReporter.h"

#include "account/APIClient.h"
#include "account/DeviceIdentity.h"
#include "platform/Clock.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orvella {
namespace {
const QString shareUsageStatsKey = QStringLiteral("shareUsageStats");
const QString lastHeartbeatAtKey = QStringLiteral("lastHeartbeatAt");

double secondsSince1970(const QDateTime &time)
{
    return double(time.toMSecsSinceEpoch()) / 1000.0;
}
} // namespace

TelemetryReporter::TelemetryReporter(APIClient &api, UserDefaults &defaults, const Clock &clock,
                                     const DeviceIdentity &device, QObject *parent)
    : QObject(parent)
    , api(api)
    , defaults(defaults)
    , clock(clock)
    , device(device)
{
    // Six hours in milliseconds. Each tick only checks the stored time and sends nothing unless 23
    // hours have passed.
    timer.setInterval(21600 * 1000);
    connect(&timer, &QTimer::timeout, this, &TelemetryReporter::checkHeartbeatDue);
}

void TelemetryReporter::start()
{
    // Every launch sends one, whatever the time of the last.
    sendHeartbeat();
    timer.start();
}

void TelemetryReporter::checkHeartbeatDue()
{
    const double last = defaults.value(lastHeartbeatAtKey).toDouble();
    // Example: a success 24 hours ago gives 86400 ≥ 82800 and sends; one 18 hours ago does not. A
    // failed send leaves the stored time unchanged, so a later tick tries again.
    if (secondsSince1970(clock.now()) - last >= 82800.0)
        sendHeartbeat();
}

QCoro::Task<> TelemetryReporter::sendHeartbeat()
{
    // When the user has opted out, it returns before any request and emits no heartbeatFinished.
    if (!defaults.boolValue(shareUsageStatsKey))
        co_return;
    const QJsonObject body{
        {QStringLiteral("deviceId"), device.deviceID()},
        {QStringLiteral("appVersion"), AppInfo::version()},
        {QStringLiteral("appBuild"), AppInfo::build()},
        {QStringLiteral("osVersion"), device.osVersion()},
        {QStringLiteral("arch"), AppInfo::architecture()},
    };
    const APIResult<QByteArray> answer = co_await api.send(
        HttpMethod::POST, QStringLiteral("/telemetry/heartbeat"), QJsonDocument(body).toJson(QJsonDocument::Compact));
    if (answer.ok())
        defaults.setValue(lastHeartbeatAtKey, secondsSince1970(clock.now()));
    else
        trace(QStringLiteral("[Telemetry] heartbeat failed: ") + userMessage(answer.error()));
    Q_EMIT heartbeatFinished();
}

} // namespace orvella
