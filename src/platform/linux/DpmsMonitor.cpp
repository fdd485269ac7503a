/*
 * Turns DPMS power levels into slept and woke signals. A probe, normally a closure over a private
 * xcb connection, is sampled by a timer that startSampling starts. Only changes in the sampled
 * state are emitted, and a sample that cannot be read is skipped.
 */
#include "platform/linux/DpmsMonitor.h"

#include "platform/Trace.h"

#include <xcb/dpms.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace orvella {

DpmsMonitor::DpmsMonitor(Probe probeFunction, QObject *parent)
    : QObject(parent)
    , probe(std::move(probeFunction))
{
    // The first sample sets the starting state without a signal; if it can't be read, the state
    // keeps its initial value.
    if (const auto first = probe())
        asleep = *first;
    connect(&timer, &QTimer::timeout, this, &DpmsMonitor::poll);
}

DpmsMonitor::~DpmsMonitor() = default;

void DpmsMonitor::startSampling(int intervalMs)
{
    timer.start(intervalMs);
}

void DpmsMonitor::poll()
{
    const auto now = probe();
    // An unreadable sample or an unchanged state emits nothing, so only real transitions signal.
    // After a connection error, the last state is kept from then on.
    if (!now || *now == asleep)
        return;
    asleep = *now;
    if (asleep)
        Q_EMIT slept();
    else
        Q_EMIT woke();
}

std::unique_ptr<DpmsMonitor> DpmsMonitor::forX11Display()
{
    // Without DISPLAY there is no X server to ask, so there is no monitor.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    // A connection of our own, so that sampling never waits behind Qt's event traffic.
    xcb_connection_t *raw = xcb_connect(nullptr, nullptr);
    if (!raw || xcb_connection_has_error(raw)) {
        if (raw)
            xcb_disconnect(raw);
        return nullptr;
    }
    // Every later return drops this pointer and so disconnects, and the probe's copy keeps the
    // connection open for as long as the monitor lives.
    std::shared_ptr<xcb_connection_t> connection(raw, xcb_disconnect);

    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(raw, &xcb_dpms_id);
    if (!extension || !extension->present) {
        trace(QStringLiteral("[SessionEvents] the X server has no DPMS; display sleep comes from logind only"));
        return nullptr;
    }
    xcb_dpms_capable_reply_t *capable = xcb_dpms_capable_reply(raw, xcb_dpms_capable(raw), nullptr);
    const bool isCapable = capable && capable->capable;
    // The reply is heap memory of the caller's, freed with free whether or not it was capable.
    std::free(capable);
    if (!isCapable)
        return nullptr;

    Probe probe = [connection]() -> std::optional<bool> {
        xcb_connection_t *c = connection.get();
        if (xcb_connection_has_error(c))
            return std::nullopt;
        xcb_dpms_info_reply_t *info = xcb_dpms_info_reply(c, xcb_dpms_info(c), nullptr);
        if (!info)
            return std::nullopt;
        // With DPMS disabled the server keeps the displays on whatever level it reports.
        const bool poweredDown = info->state && info->power_level != XCB_DPMS_DPMS_MODE_ON;
        std::free(info);
        return poweredDown;
    };
    return std::make_unique<DpmsMonitor>(std::move(probe));
}

} // namespace orvella
