/*
 * Reads and writes the desktop picture of GNOME, Cinnamon and MATE by running the gsettings tool
 * through the shared ProcessRunner. The constructor picks the schema, the key, whether values are
 * file URLs and, for GNOME only, a second dark key. read and write are the only places that run
 * the tool; the four public methods combine them. A picture set holds the light picture under the
 * empty-string name and GNOME's dark picture under the dark key's own name.
 */
#include "platform/linux/GSettingsDesktopPicture.h"

#include "platform/ProcessRunner.h"

#include <QUrl>

namespace orvella {

namespace {
const QString gsettings = QStringLiteral("gsettings");
}

GSettingsDesktopPicture::GSettingsDesktopPicture(ProcessRunner &runner, DesktopFamily family)
    : runner(runner)
{
    // Any family other than Cinnamon and MATE, including one this class is not meant for, gets
    // GNOME's schema and its dark key.
    switch (family) {
    case DesktopFamily::cinnamon:
        schema = QStringLiteral("org.cinnamon.desktop.background");
        key = QStringLiteral("picture-uri");
        break;
    case DesktopFamily::mate:
        schema = QStringLiteral("org.mate.background");
        key = QStringLiteral("picture-filename");
        // MATE stores a bare file path, so write leaves the path as it is instead of turning it
        // into a file URL.
        usesUri = false;
        break;
    default:
        schema = QStringLiteral("org.gnome.desktop.background");
        key = QStringLiteral("picture-uri");
        darkKey = QStringLiteral("picture-uri-dark");
        break;
    }
}

std::optional<QString> GSettingsDesktopPicture::read(const QString &which)
{
    // Runs "gsettings get <schema> <key>"; a tool that did not start, crashed or exited non-zero
    // makes the read fail with no value.
    const ProcessResult result = runner.run(gsettings, {QStringLiteral("get"), schema, which});
    if (!result.started || result.crashed || result.exitCode != 0)
        return std::nullopt;
    const QString value = parseGVariantString(QString::fromUtf8(result.standardOutput));
    // An empty value is a desktop without a picture (MATE's own default).
    if (value.isEmpty())
        return QString();
    // A non-empty value that yields no local path, such as a URL that is not a local file, counts
    // as a failed read rather than as no picture.
    const QString path = localPathFromPicture(value);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool GSettingsDesktopPicture::write(const QString &which, const QString &imagePath, QString &error)
{
    const QString value = usesUri && !imagePath.isEmpty() ? QUrl::fromLocalFile(imagePath).toString(QUrl::FullyEncoded)
                                                          : imagePath;
    const ProcessResult result = runner.run(gsettings, {QStringLiteral("set"), schema, which, gvariantString(value)});
    if (!result.started) {
        error = QStringLiteral("gsettings could not be started");
        return false;
    }
    if (result.crashed || result.exitCode != 0) {
        // The exit code is reported even when the tool crashed, where it may not mean a real
        // status.
        error = QStringLiteral("gsettings set %1 %2 failed with status %3").arg(schema, which).arg(result.exitCode);
        return false;
    }
    return true;
}

std::optional<QString> GSettingsDesktopPicture::currentPicture(const Display &)
{
    const std::optional<QString> path = read(key);
    // "No picture" and "could not read" both end up as no value here; only currentPictures keeps
    // them apart.
    if (!path || path->isEmpty())
        return std::nullopt;
    return path;
}

DesktopPicture::PictureSet GSettingsDesktopPicture::currentPictures(const Display &)
{
    PictureSet pictures;
    // An empty light value is kept, so restoring it later writes the empty value back.
    if (const std::optional<QString> light = read(key))
        pictures.insert(QString(), *light);
    if (!darkKey.isEmpty()) {
        if (const std::optional<QString> dark = read(darkKey))
            pictures.insert(darkKey, *dark);
    }
    return pictures;
}

bool GSettingsDesktopPicture::setPicture(const Display &, const QString &imagePath, QString &error)
{
    // Only a failure on the main key fails the call; a failed dark write leaves the dark picture
    // as it was without any error.
    if (!write(key, imagePath, error))
        return false;
    // GNOME before 42 has no dark picture; the light one is what it shows then.
    if (!darkKey.isEmpty()) {
        QString ignored;
        write(darkKey, imagePath, ignored);
    }
    return true;
}

bool GSettingsDesktopPicture::restorePictures(const Display &, const PictureSet &pictures, QString &error)
{
    // For GNOME, {"" -> /a.jpg} restores /a.jpg to both keys, while {"picture-uri-dark" -> /b.jpg}
    // restores /b.jpg to both, since that one picture stands in for the light one.
    if (!pictures.contains(QString()) && !pictures.contains(darkKey)) {
        error = QStringLiteral("no picture to put back");
        return false;
    }
    const QString light = pictures.contains(QString()) ? pictures.value(QString()) : pictures.value(darkKey);
    if (!write(key, light, error))
        return false;
    // Without a remembered dark picture the light one serves for both, as
    // it did before the dark key existed: never leave a poster behind.
    if (!darkKey.isEmpty()) {
        QString ignored;
        write(darkKey, pictures.value(darkKey, light), ignored);
    }
    return true;
}

} // namespace orvella
