/*
 * Default break settings: they stay in effect when the configuration has no breakReminder object.
 * The defaulted == compares all nine fields one by one.
 */
#pragma once

#include "config/Enumerations.h"

#include <QString>

namespace orvella {

struct BreakReminderConfig
{
    bool miniBreakEnabled = true;
    double miniBreakDurationSeconds = 10;
    double miniBreakIntervalMinutes = 5;
    bool longBreakEnabled = false;
    double longBreakDurationSeconds = 300;
    double longBreakIntervalMinutes = 15;
    bool showOnAllDisplays = true;
    QString accentColorHex = QStringLiteral("#0A84FF");
    OverlayMaterial overlayMaterial = OverlayMaterial::regular;

    friend bool operator==(const BreakReminderConfig &, const BreakReminderConfig &) = default;
};

} // namespace orvella
