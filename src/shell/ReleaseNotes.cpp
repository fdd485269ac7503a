/*
 * Converts publisher release notes into plain text. fromHtml is a single hand-written scan:
 * entities are decoded, text is appended with whitespace collapsed outside pre, tags become
 * newlines, bullets or spaces, and dropped elements are skipped with their content. Both fromHtml
 * and fromPlainText finish in tidy, which removes control and format characters, trims lines and
 * collapses blank lines. fromPage picks one of them from the content type or the path.
 */
#include "shell/ReleaseNotes.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace orvella::ReleaseNotes {
namespace {

// Elements dropped with their whole content.
const QSet<QString> &droppedElements()
{
    // The content of these is skipped up to the first matching end tag; nesting is not counted.
    static const QSet<QString> names{
        QStringLiteral("script"), QStringLiteral("style"), QStringLiteral("head"), QStringLiteral("title"),
        QStringLiteral("template"), QStringLiteral("iframe"), QStringLiteral("object"), QStringLiteral("embed"),
        QStringLiteral("svg"), QStringLiteral("math"), QStringLiteral("noscript"), QStringLiteral("canvas"),
        QStringLiteral("video"), QStringLiteral("audio"), QStringLiteral("select"), QStringLiteral("textarea")};
    return names;
}

// Elements that stand as paragraphs of their own.
const QSet<QString> &blockElements()
{
    // Each opening or closing tag of these emits a blank line, and tidy later collapses repeats.
    static const QSet<QString> names{
        QStringLiteral("p"), QStringLiteral("div"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("ul"), QStringLiteral("ol"),
        QStringLiteral("section"), QStringLiteral("article"), QStringLiteral("header"), QStringLiteral("footer"),
        QStringLiteral("blockquote"), QStringLiteral("pre"), QStringLiteral("table"), QStringLiteral("hr"),
        QStringLiteral("dl"), QStringLiteral("body"), QStringLiteral("html"), QStringLiteral("main")};
    return names;
}

QString decodeEntity(const QString &entity)
{
    static const QHash<QString, QString> named{
        {QStringLiteral("amp"), QStringLiteral("&")},    {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},     {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},   {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("ndash"), QStringLiteral("–")},  {QStringLiteral("mdash"), QStringLiteral("—")},
        {QStringLiteral("hellip"), QStringLiteral("…")}, {QStringLiteral("bull"), QStringLiteral("•")},
        {QStringLiteral("rsquo"), QStringLiteral("’")},  {QStringLiteral("lsquo"), QStringLiteral("‘")},
        {QStringLiteral("rdquo"), QStringLiteral("”")},  {QStringLiteral("ldquo"), QStringLiteral("“")},
        {QStringLiteral("copy"), QStringLiteral("©")}};
    // Numeric references are decimal or, after "x" or "X", hexadecimal.
    if (entity.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex = entity.size() > 1 && (entity.at(1) == QLatin1Char('x') || entity.at(1) == QLatin1Char('X'));
        const uint code = hex ? entity.mid(2).toUInt(&ok, 16) : entity.mid(1).toUInt(&ok, 10);
        // Zero, values above U+10FFFF and surrogate halves decode to nothing.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return {};
        const char32_t character = code;
        return QString::fromUcs4(&character, 1);
    }
    // Unknown names come back as written, e.g. "&foo;".
    return named.value(entity, QLatin1Char('&') + entity + QLatin1Char(';'));
}

// Control characters and direction overrides have no place in shown text.
bool isShown(QChar c)
{
    if (c == QLatin1Char('\n') || c == QLatin1Char('\t'))
        return true;
    // Format characters include direction marks and overrides and zero-width characters.
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
        return false;
    return true;
}

// Trims every line, keeps at most one empty line between paragraphs.
QString tidy(const QString &text)
{
    QStringList lines;
    // Starting as true drops blank lines before the first text.
    bool lastEmpty = true;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QChar c : raw) {
            if (isShown(c))
                line.append(c == QLatin1Char('\t') ? QLatin1Char(' ') : c);
        }
        line = line.trimmed();
        if (line.isEmpty()) {
            if (!lastEmpty)
                lines.append(QString());
            lastEmpty = true;
            continue;
        }
        lines.append(line);
        lastEmpty = false;
    }
    // Trailing blank lines are removed, so the result never ends with a newline.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString fromHtml(const QString &html)
{
    // The cap counts UTF-16 code units of the string.
    const QString source = html.left(maxBytes);
    QString out;
    int preDepth = 0;
    qsizetype i = 0;
    const auto appendText = [&out, &preDepth](QStringView text) {
        for (const QChar c : text) {
            // Outside pre, each whitespace run becomes one space, with none at the start or after
            // a space or newline.
            if (preDepth == 0 && c.isSpace()) {
                if (!out.isEmpty() && !out.endsWith(QLatin1Char(' ')) && !out.endsWith(QLatin1Char('\n')))
                    out.append(QLatin1Char(' '));
            } else {
                out.append(c);
            }
        }
    };
    while (i < source.size()) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('&')) {
            const qsizetype semicolon = source.indexOf(QLatin1Char(';'), i);
            // An entity needs a semicolon within 10 characters, so "&amp;" (semicolon at i + 4)
            // decodes; otherwise "&" is kept literally.
            if (semicolon > i && semicolon - i <= 10) {
                appendText(decodeEntity(source.mid(i + 1, semicolon - i - 1)));
                i = semicolon + 1;
            } else {
                appendText(QStringView(source).mid(i, 1));
                ++i;
            }
            continue;
        }
        if (c != QLatin1Char('<')) {
            appendText(QStringView(source).mid(i, 1));
            ++i;
            continue;
        }
        if (source.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = source.indexOf(QLatin1String("-->"), i + 4);
            // An unterminated comment drops the rest of the source.
            i = end < 0 ? source.size() : end + 3;
            continue;
        }
        const qsizetype close = source.indexOf(QLatin1Char('>'), i);
        if (close < 0)
            break; // an unfinished tag at the end is dropped
        // Only the tag name is used; attributes are ignored.
        QString tag = source.mid(i + 1, close - i - 1).trimmed();
        i = close + 1;
        const bool closing = tag.startsWith(QLatin1Char('/'));
        if (closing)
            tag = tag.mid(1);
        static const QRegularExpression nameEnd(QStringLiteral("[\\s/]"));
        // The name ends at the first whitespace or slash, so "br/" gives "br".
        const qsizetype end = tag.indexOf(nameEnd);
        const QString name = (end < 0 ? tag : tag.left(end)).toLower();
        const bool selfClosing = tag.endsWith(QLatin1Char('/'));

        // A self-closing dropped element has no content to skip.
        if (!closing && !selfClosing && droppedElements().contains(name)) {
            // Everything up to the matching end tag goes, unread.
            const qsizetype endTag = source.indexOf(QLatin1String("</") + name, i, Qt::CaseInsensitive);
            if (endTag < 0) {
                // With no end tag, everything after the opening tag is dropped.
                i = source.size();
            } else {
                const qsizetype endClose = source.indexOf(QLatin1Char('>'), endTag);
                i = endClose < 0 ? source.size() : endClose + 1;
            }
            continue;
        }
        if (name == QLatin1String("pre"))
            preDepth = qMax(0, preDepth + (closing ? -1 : 1));
        if (name == QLatin1String("br")) {
            out.append(QLatin1Char('\n'));
        } else if (name == QLatin1String("li") && !closing) {
            // Only the opening li starts a new bulleted line; the closing tag emits nothing.
            out.append(QStringLiteral("\n• "));
        } else if (name == QLatin1String("tr") || name == QLatin1String("dt") || name == QLatin1String("dd")) {
            out.append(QLatin1Char('\n'));
        } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
            out.append(QLatin1Char(' '));
        } else if (blockElements().contains(name)) {
            out.append(QStringLiteral("\n\n"));
        }
    }
    // tidy turns the raw newlines and spaces emitted above into trimmed lines separated by at most
    // one blank line.
    return tidy(out);
}

QString fromPlainText(const QString &text)
{
    QString normalized = text.left(maxBytes);
    // CRLF is replaced first so that it becomes one newline, not two.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return tidy(normalized);
}

QString fromPage(const QByteArray &body, const QString &contentType, const QString &path)
{
    // The body is decoded as UTF-8 whatever the charset parameter says.
    const QString text = QString::fromUtf8(body.left(maxBytes));
    // Parameters after ";" are ignored: "text/html; charset=utf-8" gives "text/html".
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (type == QLatin1String("text/html") || type == QLatin1String("application/xhtml+xml"))
        return fromHtml(text);
    if (type.startsWith(QLatin1String("text/")))
        return fromPlainText(text);
    // Only when the type is not text does the path's ending decide; anything else is treated as
    // HTML.
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".txt")) || lower.endsWith(QLatin1String(".md")))
        return fromPlainText(text);
    return fromHtml(text);
}

} // namespace orvella::ReleaseNotes
