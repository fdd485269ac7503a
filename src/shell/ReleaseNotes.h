#pragma once

#include <QByteArray>
#include <QString>

namespace orvella {

// Release notes come from the feed's publisher as HTML or plain text. They
// are shown as plain text only: tags are dropped (scripts, styles and
// embedded objects with everything in them), paragraphs, line breaks and
// list items keep their shape, entities are decoded. Nothing in them can run
// or load anything.
namespace ReleaseNotes {

QString fromHtml(const QString &html);
QString fromPlainText(const QString &text);

// The notes of a fetched page, by its content type (or the address's
// ending when the type says nothing).
QString fromPage(const QByteArray &body, const QString &contentType, const QString &path);

constexpr qsizetype maxBytes = 1024 * 1024;

} // namespace ReleaseNotes
} // namespace orvella
