#pragma once

#include "platform/LockScreenSystem.h"

#include <QStringList>

namespace orvella {

// Locations a test points at a temporary folder, and an optional still picture.
class FakeLockScreenSystem final : public LockScreenSystem
{
public:
    LockScreenLocations locations() const override { return where; }
    LockScreenPicture picture() const override
    {
        return stillPictureSupported ? LockScreenPicture::stillPicture : shows;
    }
    std::optional<QString> currentStillPicture() override
    {
        if (stillPicture.isEmpty())
            return stillPictureIsDefault ? std::optional<QString>(QString()) : std::nullopt;
        return stillPicture;
    }
    bool setStillPicture(const QString &imagePath, QString &error) override
    {
        if (failStillPicture) {
            error = QStringLiteral("refused");
            return false;
        }
        stillPicture = imagePath;
        stillPictureHistory.append(imagePath);
        return true;
    }

    LockScreenLocations where;
    bool stillPictureSupported = false;
    LockScreenPicture shows = LockScreenPicture::none; // when there is no still picture
    bool failStillPicture = false;
    QString stillPicture;
    bool stillPictureIsDefault = false; // an empty picture reads as the desktop's default
    QStringList stillPictureHistory;
};

} // namespace orvella
