/*
 * Reads an RSS update feed into a list of installable releases and picks the newest. parse walks
 * rss, then channel, then item elements with QXmlStreamReader. readItem collects one item's
 * fields, and refusal decides whether the item is kept. Items meant for another system are dropped
 * silently, and refused items are traced with their reason. The document size, the item count and
 * any XML error each fail the whole parse. newest then ranks the kept items with
 * AppVersion::compare.
 */
#include "shell/Appcast.h"

#include "platform/Trace.h"
#include "shell/AppVersion.h"
#include "shell/UpdateSettings.h"

#include <QXmlStreamReader>

namespace orvella {
namespace {

// Elements and attributes of the sparkle namespace are matched by this URI, not by their prefix.
const QString sparkle = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");
// Counts every item element, including those later skipped or refused.
constexpr int maxItems = 1000;

bool isDebianPackage(const AppcastItem &item)
{
    // Either spelling of the Debian MIME type is accepted, or failing that a URL path ending in
    // ".deb".
    const QString type = item.enclosureType.toLower();
    return type == QLatin1String("application/vnd.debian.binary-package")
        || type == QLatin1String("application/x-debian-package")
        || item.enclosureUrl.path().endsWith(QLatin1String(".deb"));
}

// Why an item cannot be installed from here; empty when it can.
QString refusal(const AppcastItem &item)
{
    // Checks run in this order, and only the first failing one is reported.
    if (!AppVersion::isWellFormed(item.version))
        return QStringLiteral("no usable version");
    if (!UpdateSettings::isAcceptableUrl(item.enclosureUrl))
        return QStringLiteral("its package is not offered over https");
    if (!isDebianPackage(item))
        return QStringLiteral("its package is not a Debian package");
    // readItem turns an unparseable length into 0 ("not announced"), so only an explicit negative
    // number is refused here.
    if (item.enclosureLength < 0)
        return QStringLiteral("a negative length");
    return {};
}

AppcastItem readItem(QXmlStreamReader &xml, bool *otherSystem)
{
    AppcastItem item;
    // readNextStartElement returns false at the item's end tag, so this loop consumes exactly this
    // item's children.
    while (xml.readNextStartElement()) {
        const QStringView ns = xml.namespaceUri();
        const QStringView name = xml.name();
        // Only unprefixed elements count; an element in another namespace with the same local name
        // falls through to be skipped.
        if (ns.isEmpty() && name == QLatin1String("enclosure")) {
            const QXmlStreamAttributes attributes = xml.attributes();
            item.enclosureUrl = QUrl(attributes.value(QLatin1String("url")).toString().trimmed(), QUrl::StrictMode);
            bool ok = false;
            const qint64 length = attributes.value(QLatin1String("length")).toLongLong(&ok);
            item.enclosureLength = ok ? length : 0;
            item.enclosureType = attributes.value(QLatin1String("type")).toString().trimmed();
            item.edSignature = attributes.value(sparkle, QLatin1String("edSignature")).toString();
            // Older feeds carry the versions on the enclosure.
            if (item.version.isEmpty())
                item.version = attributes.value(sparkle, QLatin1String("version")).toString().trimmed();
            if (item.shortVersionString.isEmpty())
                item.shortVersionString = attributes.value(sparkle, QLatin1String("shortVersionString")).toString().trimmed();
            const QStringView os = attributes.value(sparkle, QLatin1String("os"));
            // A missing os attribute is accepted; any value other than "linux" (any case) marks
            // the item as for another system.
            if (!os.isEmpty() && os.compare(QLatin1String("linux"), Qt::CaseInsensitive) != 0)
                *otherSystem = true;
            // Skipping the enclosure's children leaves the reader at item level for the next
            // sibling.
            xml.skipCurrentElement();
        } else if (ns.isEmpty() && name == QLatin1String("title")) {
            item.title = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (ns.isEmpty() && name == QLatin1String("description")) {
            // Kept as raw HTML; ReleaseNotes turns it into text later.
            item.description = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (ns.isEmpty() && name == QLatin1String("pubDate")) {
            // A date that is not RFC 2822 leaves an invalid QDateTime.
            item.pubDate = QDateTime::fromString(xml.readElementText().trimmed(), Qt::RFC2822Date);
        } else if (ns == sparkle && name == QLatin1String("version")) {
            item.version = xml.readElementText().trimmed();
        } else if (ns == sparkle && name == QLatin1String("shortVersionString")) {
            item.shortVersionString = xml.readElementText().trimmed();
        } else if (ns == sparkle && name == QLatin1String("releaseNotesLink")) {
            const QUrl link(xml.readElementText().trimmed(), QUrl::StrictMode);
            // A link at an unacceptable address is dropped, leaving the notes to the description.
            if (UpdateSettings::isAcceptableUrl(link))
                item.releaseNotesLink = link;
        } else {
            xml.skipCurrentElement();
        }
    }
    return item;
}

} // namespace

std::optional<QList<AppcastItem>> Appcast::parse(const QByteArray &document, QString *error)
{
    const auto fail = [error](const QString &why) -> std::optional<QList<AppcastItem>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Checked before any parsing, so an oversized document is never read.
    if (document.size() > maxDocumentBytes)
        return fail(QStringLiteral("the feed is larger than %1 bytes").arg(maxDocumentBytes));

    QXmlStreamReader xml(document);
    // A malformed document reports the reader's error; a well-formed one with another root reports
    // that it is not RSS.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("rss"))
        return fail(xml.hasError() ? xml.errorString() : QStringLiteral("not an RSS document"));

    QList<AppcastItem> items;
    int seen = 0;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("channel")) {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            // Only unprefixed item elements directly inside a channel are read; all else is
            // skipped with its content.
            if (xml.name() != QLatin1String("item") || !xml.namespaceUri().isEmpty()) {
                xml.skipCurrentElement();
                continue;
            }
            // Exceeding the cap fails the whole parse, not just the extra items.
            if (++seen > maxItems)
                return fail(QStringLiteral("the feed has more than %1 items").arg(maxItems));
            bool otherSystem = false;
            AppcastItem item = readItem(xml, &otherSystem);
            // Items for another system are skipped without a trace.
            if (otherSystem)
                continue;
            const QString why = refusal(item);
            if (!why.isEmpty()) {
                trace(QStringLiteral("[Updater] skipped the feed item \"") + item.title + QStringLiteral("\": ") + why);
                continue;
            }
            items.append(item);
        }
    }
    // An XML error anywhere discards the items already read.
    if (xml.hasError())
        return fail(xml.errorString());
    return items;
}

std::optional<AppcastItem> Appcast::newest(const QList<AppcastItem> &items)
{
    std::optional<AppcastItem> best;
    for (const AppcastItem &item : items) {
        // The strict comparison keeps the first in document order among equal versions.
        if (!best || AppVersion::compare(item.version, best->version) > 0)
            best = item;
    }
    return best;
}

} // namespace orvella
