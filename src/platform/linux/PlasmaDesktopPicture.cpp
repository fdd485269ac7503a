/*
 * Reads and sets Plasma desktop pictures by building JavaScript snippets and running them through
 * the shell's evaluateScript on the session bus, or through an injected evaluator. The per-screen
 * scripts act only on desktops whose screen geometry equals the display's frame exactly. Scripts
 * that change pictures print a fixed marker when they succeed and a message otherwise, and the C++
 * side treats any other output as the error text. Read scripts print image URLs, which are turned
 * into local paths; per-desktop reads and restores key each picture by containment id.
 */
#include "platform/linux/PlasmaDesktopPicture.h"

#include "platform/linux/DesktopEnvironment.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace orvella {

namespace {

// A JavaScript string literal for any text: JSON quoting, plus the two line
// separators that JSON allows inside strings but older script engines do not.
QString scriptString(const QString &text)
{
    // A one-element JSON array is written and its brackets are stripped, which leaves a quoted,
    // escaped literal; for example, a"b becomes ["a\"b"] and then "a\"b".
    QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    literal = literal.mid(1, literal.size() - 2);
    literal.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    literal.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return literal;
}

QString screenMatch(const Display &display)
{
    // Every coordinate is compared exactly, so a frame that differs by one pixel matches no
    // desktop, and a desktop whose screen index is negative never matches.
    const QRect frame = display.frame;
    return QStringLiteral("function matches(d) {"
                          " if (d.screen < 0) return false;"
                          " var g = screenGeometry(d.screen);"
                          " return g.x == %1 && g.y == %2 && g.width == %3 && g.height == %4; }")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

const QString okMarker = QStringLiteral("orvella:ok");

} // namespace

PlasmaDesktopPicture::PlasmaDesktopPicture(Evaluate evaluate)
    : evaluate(evaluate ? std::move(evaluate) : Evaluate(&PlasmaDesktopPicture::evaluateOverDBus))
{
}

QString PlasmaDesktopPicture::setScript(const Display &display, const QString &imageUrl)
{
    // Each matching desktop is switched to the image plugin before Image is written, and the
    // marker is printed if at least one desktop was written.
    return screenMatch(display)
        + QStringLiteral(" var image = %1; var done = false; var all = desktops();"
                         " for (var i = 0; i < all.length; ++i) {"
                         " var d = all[i]; if (!matches(d)) continue;"
                         " d.wallpaperPlugin = \"org.kde.image\";"
                         " d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];"
                         " d.writeConfig(\"Image\", image); done = true; }"
                         " print(done ? \"%2\" : \"no desktop on this screen\");")
              .arg(scriptString(imageUrl), okMarker);
}

QString PlasmaDesktopPicture::readScript(const Display &display)
{
    // Only the first matching desktop that already uses the image plugin is read; if none does,
    // nothing is printed and currentPicture returns nullopt.
    return screenMatch(display)
        + QStringLiteral(" var all = desktops();"
                         " for (var i = 0; i < all.length; ++i) {"
                         " var d = all[i]; if (!matches(d) || d.wallpaperPlugin != \"org.kde.image\") continue;"
                         " d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];"
                         " print(d.readConfig(\"Image\")); break; }");
}

QString PlasmaDesktopPicture::readPlacesScript(const Display &display)
{
    // Prints one line per matching image-plugin desktop, holding its id, a space and its Image
    // value; currentPictures splits these lines.
    return screenMatch(display)
        + QStringLiteral(" var all = desktops();"
                         " for (var i = 0; i < all.length; ++i) {"
                         " var d = all[i]; if (!matches(d) || d.wallpaperPlugin != \"org.kde.image\") continue;"
                         " d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];"
                         " print(d.id + \" \" + d.readConfig(\"Image\") + \"\\n\"); }");
}

QString PlasmaDesktopPicture::restoreScript(const QMap<QString, QString> &imageUrlById)
{
    // Both the id and the URL are quoted with scriptString, so the object literal stays well
    // formed whatever characters they hold.
    QString images;
    for (auto it = imageUrlById.cbegin(); it != imageUrlById.cend(); ++it)
        images += scriptString(it.key()) + QLatin1Char(':') + scriptString(it.value()) + QLatin1Char(',');
    // This script does not filter by screen: it writes any desktop whose id is in the map,
    // wherever that desktop is.
    return QStringLiteral("var images = {%1}; var done = 0; var all = desktops();"
                          " for (var i = 0; i < all.length; ++i) {"
                          " var d = all[i]; var image = images[String(d.id)]; if (image === undefined) continue;"
                          " d.wallpaperPlugin = \"org.kde.image\";"
                          " d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];"
                          " d.writeConfig(\"Image\", image); ++done; }"
                          " print(done > 0 ? \"%2\" : \"no such desktop\");")
        .arg(images, okMarker);
}

bool PlasmaDesktopPicture::evaluateOverDBus(const QString &script, QString &output, QString &error)
{
    QDBusInterface shell(QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                         QStringLiteral("org.kde.PlasmaShell"), QDBusConnection::sessionBus());
    if (!shell.isValid()) {
        error = QStringLiteral("the Plasma shell is not reachable: ") + shell.lastError().message();
        return false;
    }
    // The call blocks until the shell answers or the D-Bus call times out.
    const QDBusReply<QString> reply = shell.call(QStringLiteral("evaluateScript"), script);
    if (!reply.isValid()) {
        error = reply.error().message();
        return false;
    }
    output = reply.value();
    return true;
}

std::optional<QString> PlasmaDesktopPicture::currentPicture(const Display &display)
{
    QString output;
    QString error;
    if (!evaluate(readScript(display), output, error))
        return std::nullopt;
    const QString path = localPathFromPicture(output.trimmed());
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

DesktopPicture::PictureSet PlasmaDesktopPicture::currentPictures(const Display &display)
{
    PictureSet pictures;
    QString output;
    QString error;
    if (!evaluate(readPlacesScript(display), output, error))
        return pictures;
    // Only all-digit ids count as containments; any other line of output is skipped.
    static const QRegularExpression containmentId(QStringLiteral("^[0-9]+$"));
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &raw : lines) {
        const QString text = raw.trimmed();
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        const QString id = space < 0 ? text : text.left(space);
        const QString image = space < 0 ? QString() : text.mid(space + 1).trimmed();
        if (!containmentId.match(id).hasMatch())
            continue;
        // No image of its own: the containment shows Plasma's default picture.
        if (image.isEmpty()) {
            pictures.insert(id, QString());
            continue;
        }
        // An image with no local path is left out, not recorded as the default picture.
        const QString path = localPathFromPicture(image);
        if (!path.isEmpty())
            pictures.insert(id, path);
    }
    return pictures;
}

bool PlasmaDesktopPicture::restorePictures(const Display &display, const PictureSet &pictures, QString &error)
{
    QMap<QString, QString> byId;
    static const QRegularExpression containmentId(QStringLiteral("^[0-9]+$"));
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
        // Keys that are not numeric are dropped. An empty path is written as an empty Image, the
        // same value that currentPictures records for a desktop that shows the default picture.
        if (containmentId.match(it.key()).hasMatch())
            byId.insert(it.key(), it.value().isEmpty() ? QString() : QUrl::fromLocalFile(it.value()).toString(QUrl::FullyEncoded));
    }
    // With no usable containment id left, the base class's restorePictures handles the whole set.
    if (byId.isEmpty())
        return DesktopPicture::restorePictures(display, pictures, error);
    QString output;
    if (!evaluate(restoreScript(byId), output, error))
        return false;
    // Any output other than the marker, including a script error message, becomes the error; empty
    // output gets a fixed message instead.
    if (output.trimmed() != okMarker) {
        error = output.trimmed().isEmpty() ? QStringLiteral("the Plasma shell did not set the picture") : output.trimmed();
        return false;
    }
    return true;
}

bool PlasmaDesktopPicture::setPicture(const Display &display, const QString &imagePath, QString &error)
{
    QString output;
    // The path is passed as a fully encoded file URL, the form that readScript reads back from the
    // Image key.
    if (!evaluate(setScript(display, QUrl::fromLocalFile(imagePath).toString(QUrl::FullyEncoded)), output, error))
        return false;
    if (output.trimmed() != okMarker) {
        error = output.trimmed().isEmpty() ? QStringLiteral("the Plasma shell did not set the picture")
                                           : output.trimmed();
        return false;
    }
    return true;
}

} // namespace orvella
