#pragma once

#include "platform/DesktopPicture.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace orvella {

// Remembers the picture of each display by key; a test can make a display refuse.
class FakeDesktopPicture final : public DesktopPicture
{
public:
    std::optional<QString> currentPicture(const Display &display) override
    {
        const auto it = pictures.constFind(display.key);
        if (it == pictures.constEnd())
            return std::nullopt;
        return *it;
    }
    bool setPicture(const Display &display, const QString &imagePath, QString &error) override
    {
        calls.append(display.key + QLatin1Char('=') + imagePath);
        if (failing.contains(display.key)) {
            error = QStringLiteral("display ") + display.key + QStringLiteral(" refused");
            return false;
        }
        pictures.insert(display.key, imagePath);
        return true;
    }

    QHash<QString, QString> pictures; // key -> path
    QSet<QString> failing;            // keys whose set fails
    QStringList calls;                // "key=path" per set, in order
};

} // namespace orvella
