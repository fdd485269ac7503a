/*
 * Reads and sets XFCE desktop pictures by running xfconf-query through a ProcessRunner against the
 * xfce4-desktop channel. currentPicture, currentPictures and setPicture list the channel's
 * properties and narrow them with imageProperties to the last-image properties of one display.
 * They then read or write each property in a run of its own. restorePictures filters the keys of a
 * saved set instead, so a set taken by currentPictures goes back property by property, one picture
 * per workspace.
 */
#include "platform/linux/XfconfDesktopPicture.h"

#include "platform/ProcessRunner.h"
#include "platform/ScreenKey.h"

#include <QRegularExpression>

namespace orvella {

namespace {
const QString tool = QStringLiteral("xfconf-query");
const QString channel = QStringLiteral("xfce4-desktop");

bool succeeded(const ProcessResult &result)
{
    // A run that did not start, crashed or exited non-zero is a failure.
    return result.started && !result.crashed && result.exitCode == 0;
}
} // namespace

XfconfDesktopPicture::XfconfDesktopPicture(ProcessRunner &runner)
    : runner(runner)
{
}

QStringList XfconfDesktopPicture::listProperties()
{
    const ProcessResult result = runner.run(tool, {QStringLiteral("-c"), channel, QStringLiteral("-l")});
    if (!succeeded(result))
        return {};
    // One property path per line, with blank lines dropped; trimming happens in imageProperties. A
    // failed run and an empty channel both give an empty list.
    return QString::fromUtf8(result.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList XfconfDesktopPicture::imageProperties(const QStringList &properties, const Display &display)
{
    // The display's key is derived from its connector name, which XFCE puts in the property path.
    static const QRegularExpression pattern(
        QStringLiteral("^/backdrop/screen\\d+/monitor(.+)/workspace\\d+/last-image$"));
    QStringList matching;
    for (const QString &raw : properties) {
        const QString property = raw.trimmed();
        const QRegularExpressionMatch match = pattern.match(property);
        // E.g. "/backdrop/screen0/monitorHDMI-1/workspace0/last-image" captures "HDMI-1", which
        // must map through screenKeyForConnector to the display's key.
        if (match.hasMatch() && screenKeyForConnector(match.captured(1)) == display.key)
            matching.append(property);
    }
    // The sort gives a fixed order, so currentPicture reads the lexically first property:
    // workspace0 before workspace1, but workspace10 before workspace2.
    matching.sort();
    return matching;
}

std::optional<QString> XfconfDesktopPicture::read(const QString &property)
{
    const ProcessResult result = runner.run(tool, {QStringLiteral("-c"), channel, QStringLiteral("-p"), property});
    const QString path = QString::fromUtf8(result.standardOutput).trimmed();
    // Output that is not an absolute path, such as empty output, counts as no picture even when
    // the tool exited with 0.
    if (!succeeded(result) || !path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path;
}

bool XfconfDesktopPicture::write(const QString &property, const QString &imagePath)
{
    return succeeded(runner.run(
        tool, {QStringLiteral("-c"), channel, QStringLiteral("-p"), property, QStringLiteral("-s"), imagePath}));
}

std::optional<QString> XfconfDesktopPicture::currentPicture(const Display &display)
{
    const QStringList properties = imageProperties(listProperties(), display);
    if (properties.isEmpty())
        return std::nullopt;
    return read(properties.first());
}

DesktopPicture::PictureSet XfconfDesktopPicture::currentPictures(const Display &display)
{
    PictureSet pictures;
    for (const QString &property : imageProperties(listProperties(), display)) {
        if (const std::optional<QString> path = read(property))
            pictures.insert(property, *path);
    }
    return pictures;
}

bool XfconfDesktopPicture::setPicture(const Display &display, const QString &imagePath, QString &error)
{
    // An empty listing is taken as the tool having failed, even though an empty channel looks the
    // same.
    const QStringList all = listProperties();
    if (all.isEmpty()) {
        error = QStringLiteral("xfconf-query could not list the xfce4-desktop channel");
        return false;
    }
    const QStringList properties = imageProperties(all, display);
    if (properties.isEmpty()) {
        error = QStringLiteral("XFCE knows no backdrop for display ") + display.name;
        return false;
    }
    // The loop stops at the first failed write, and the workspaces written before it keep the new
    // picture.
    for (const QString &property : properties) {
        if (!write(property, imagePath)) {
            error = QStringLiteral("xfconf-query could not set ") + property;
            return false;
        }
    }
    return true;
}

bool XfconfDesktopPicture::restorePictures(const Display &display, const PictureSet &pictures, QString &error)
{
    // Only this display's properties are written, whatever the set names.
    const QStringList properties = imageProperties(pictures.keys(), display);
    // When no key of the set belongs to this display, the base class decides.
    if (properties.isEmpty())
        return DesktopPicture::restorePictures(display, pictures, error);
    QStringList failed;
    for (const QString &property : properties) {
        if (!write(property, pictures.value(property)))
            failed.append(property);
    }
    if (!failed.isEmpty()) {
        error = QStringLiteral("xfconf-query could not set ") + failed.join(QStringLiteral(", "));
        // A partial restore still returns true with the error set: one of three writes failing
        // gives true, all three failing gives false.
        return failed.size() < properties.size();
    }
    return true;
}

} // namespace orvella
