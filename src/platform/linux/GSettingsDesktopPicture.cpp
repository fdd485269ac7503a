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
    switch (family) {
    case DesktopFamily::cinnamon:
        schema = QStringLiteral("org.cinnamon.desktop.background");
        key = QStringLiteral("picture-uri");
        break;
    case DesktopFamily::mate:
        schema = QStringLiteral("org.mate.background");
        key = QStringLiteral("picture-filename");
        usesUri = false;
        break;
    default:
        schema = QStringLiteral("org.gnome.desktop.background");
        key = QStringLiteral("picture-uri");
        darkKey = QStringLiteral("picture-uri-dark");
        break;
    }
}

std::optional<QString> GSettingsDesktopPicture::currentPicture(const Display &)
{
    const ProcessResult result = runner.run(gsettings, {QStringLiteral("get"), schema, key});
    if (!result.started || result.crashed || result.exitCode != 0)
        return std::nullopt;
    const QString path = localPathFromPicture(parseGVariantString(QString::fromUtf8(result.standardOutput)));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool GSettingsDesktopPicture::setPicture(const Display &, const QString &imagePath, QString &error)
{
    const QString value = usesUri ? QUrl::fromLocalFile(imagePath).toString(QUrl::FullyEncoded) : imagePath;
    const ProcessResult result = runner.run(gsettings, {QStringLiteral("set"), schema, key, gvariantString(value)});
    if (!result.started) {
        error = QStringLiteral("gsettings could not be started");
        return false;
    }
    if (result.crashed || result.exitCode != 0) {
        error = QStringLiteral("gsettings set %1 %2 failed with status %3").arg(schema, key).arg(result.exitCode);
        return false;
    }
    // GNOME before 42 has no dark picture; the light one is what it shows then.
    if (!darkKey.isEmpty())
        runner.run(gsettings, {QStringLiteral("set"), schema, darkKey, gvariantString(value)});
    return true;
}

} // namespace orvella
