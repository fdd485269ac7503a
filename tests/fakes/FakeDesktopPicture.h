#pragma once

#include "platform/DesktopPicture.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace orvella {

// Remembers the picture of each display by key; a test can make a display
// refuse, or give a display several places (as GNOME's dark picture or
// XFCE's workspaces are).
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
        if (places.contains(display.key)) {
            for (QString &path : places[display.key])
                path = imagePath;
        }
        return true;
    }
    PictureSet currentPictures(const Display &display) override
    {
        if (places.contains(display.key))
            return places.value(display.key);
        return DesktopPicture::currentPictures(display);
    }
    bool restorePictures(const Display &display, const PictureSet &set, QString &error) override
    {
        restores.append(display.key);
        if (!places.contains(display.key))
            return DesktopPicture::restorePictures(display, set, error);
        if (failing.contains(display.key)) {
            error = QStringLiteral("display ") + display.key + QStringLiteral(" refused");
            return false;
        }
        for (auto it = set.cbegin(); it != set.cend(); ++it)
            places[display.key].insert(it.key(), it.value());
        return true;
    }

    QHash<QString, QString> pictures; // key -> path
    QSet<QString> failing;            // keys whose set fails
    QStringList calls;                // "key=path" per set, in order
    QHash<QString, PictureSet> places; // key -> place -> path, for displays with several
    QStringList restores;             // keys, per restorePictures()
};

} // namespace orvella
