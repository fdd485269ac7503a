/*
 * Parses one HTTP/1.x response incrementally as a state machine over a growing buffer. feed()
 * appends bytes and runs step(), which loops through phases (head, then a sized, chunked or
 * connection-framed body, then done) until it needs more bytes or settles; finish() reports the
 * connection's end. Once the state leaves needMore it never changes and later input is ignored.
 * The body never exceeds maxBody; head and trailers are bounded by maxHeaderBytes.
 */
#include "account/HttpResponseParser.h"

#include <algorithm>

namespace orvella {
namespace {

bool isDigits(const QByteArray &text, bool hex)
{
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [hex](char c) {
        return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    });
}

} // namespace

HttpResponseParser::HttpResponseParser(qint64 maxBodyBytes, bool expectsBody)
    : maxBody(maxBodyBytes)
    , expectsBody(expectsBody)
{
}

HttpResponseParser::State HttpResponseParser::feed(const QByteArray &bytes)
{
    if (current != State::needMore)
        return current;
    // Remembered so the caller can tell a silent close from one that cut an answer short.
    anyInput = anyInput || !bytes.isEmpty();
    buffer += bytes;
    current = step();
    return current;
}

HttpResponseParser::State HttpResponseParser::finish()
{
    if (current != State::needMore)
        return current;
    // Only a body that runs to the end of the connection is whole now; any
    // other phase means the answer was cut off.
    if (phase == Phase::bodyToEnd) {
        phase = Phase::done;
        current = State::complete;
    }
    return current;
}

std::optional<HttpResponseParser::State> HttpResponseParser::takeCounted(Phase next)
{
    // With remaining 10 and 4 bytes buffered, 4 move into the body and 6 remain; the next pass
    // finds nothing to take and asks for more.
    const qsizetype take = qsizetype(std::min<qint64>(remaining, buffer.size()));
    if (take == 0)
        return State::needMore;
    if (!appendBody(buffer.left(take)))
        return State::tooLarge;
    buffer.remove(0, take);
    remaining -= take;
    if (remaining == 0)
        phase = next;
    return std::nullopt;
}

bool HttpResponseParser::takeLine(QByteArray &line)
{
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0)
        return false;
    line = buffer.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    buffer.remove(0, end + 1);
    return true;
}

bool HttpResponseParser::appendBody(const QByteArray &bytes)
{
    if (content.size() + bytes.size() > maxBody)
        return false;
    content += bytes;
    return true;
}

bool HttpResponseParser::parseHead(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray statusLine = lines.value(0).trimmed();
    // "HTTP/1.1 200 OK": the version, a space, three digits, then anything.
    if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || statusLine.at(8) != ' ')
        return false;
    const QByteArray code = statusLine.mid(9, 3);
    if (!isDigits(code, false) || (statusLine.size() > 12 && statusLine.at(12) != ' '))
        return false;
    statusCode = code.toInt();
    if (statusCode < 100)
        return false;
    // Cleared because an interim 1xx head parsed earlier would otherwise leave its fields behind.
    headerFields.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Splitting on LF and trimming drops each CR; a line with no name before a colon makes the
        // head malformed.
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        headerFields.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    return true;
}

HttpResponseParser::State HttpResponseParser::step()
{
    for (;;) {
        switch (phase) {
        case Phase::head: {
            // The head must end in CRLF CRLF; a head ended by bare LFs is never found and runs
            // into the size limit.
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return buffer.size() > maxHeaderBytes ? State::tooLarge : State::needMore;
            if (end > maxHeaderBytes)
                return State::tooLarge;
            const QByteArray head = buffer.left(end);
            buffer.remove(0, end + 4);
            if (!parseHead(head))
                return State::malformed;
            if (statusCode == 101)
                return State::malformed; // never asked for
            // The buffer may already hold the final answer, so the loop parses it at once with
            // phase still head.
            if (statusCode < 200)
                continue; // an interim answer; the real one follows

            // A HEAD request, 204 and 304 have no body whatever the headers say.
            if (!expectsBody || statusCode == 204 || statusCode == 304) {
                phase = Phase::done;
                continue;
            }
            QByteArray transferCoding;
            QList<QByteArray> lengths;
            // A repeated Transfer-Encoding keeps its last value, and it takes precedence over any
            // Content-Length.
            for (const auto &[name, value] : std::as_const(headerFields)) {
                if (name == "transfer-encoding")
                    transferCoding = value.toLower();
                else if (name == "content-length")
                    lengths.append(value);
            }
            if (!transferCoding.isEmpty()) {
                const QList<QByteArray> codings = transferCoding.split(',');
                // Only chunked as the final coding has its own framing; any other coding runs to
                // the end of the connection.
                phase = codings.last().trimmed() == "chunked" ? Phase::chunkSize : Phase::bodyToEnd;
                continue;
            }
            if (lengths.isEmpty()) {
                phase = Phase::bodyToEnd;
                continue;
            }
            for (const QByteArray &length : std::as_const(lengths)) {
                // Repeated lengths must be the same text: 10 and 010 differ and are malformed. At
                // most 18 digits keeps the value within qint64.
                if (length != lengths.first() || !isDigits(length, false) || length.size() > 18)
                    return State::malformed;
            }
            remaining = lengths.first().toLongLong();
            if (remaining > maxBody)
                return State::tooLarge; // announced: no need to wait for it
            phase = remaining == 0 ? Phase::done : Phase::sizedBody;
            continue;
        }
        case Phase::sizedBody: {
            if (const auto stop = takeCounted(Phase::done))
                return *stop;
            continue;
        }
        case Phase::chunkSize: {
            QByteArray line;
            if (!takeLine(line))
                return buffer.size() > 1024 ? State::malformed : State::needMore;
            const qsizetype extension = line.indexOf(';');
            // Extensions after ';' are ignored; a line of "1a;x=y" gives a chunk of 26 bytes.
            const QByteArray size = (extension >= 0 ? line.left(extension) : line).trimmed();
            if (!isDigits(size, true) || size.size() > 15)
                return State::malformed;
            remaining = size.toLongLong(nullptr, 16);
            if (remaining == 0) {
                phase = Phase::trailers;
                continue;
            }
            // The announced chunk is checked against the limit before its data arrives.
            if (content.size() + remaining > maxBody)
                return State::tooLarge;
            phase = Phase::chunkData;
            continue;
        }
        case Phase::chunkData: {
            if (const auto stop = takeCounted(Phase::chunkDataEnd))
                return *stop;
            continue;
        }
        case Phase::chunkDataEnd: {
            QByteArray line;
            if (!takeLine(line))
                return buffer.size() > 2 ? State::malformed : State::needMore;
            if (!line.isEmpty())
                return State::malformed;
            phase = Phase::chunkSize;
            continue;
        }
        case Phase::trailers: {
            QByteArray line;
            // Trailer lines are read and discarded up to the empty line; they never join
            // headers().
            if (!takeLine(line))
                return buffer.size() > maxHeaderBytes ? State::tooLarge : State::needMore;
            if (line.isEmpty())
                phase = Phase::done;
            continue;
        }
        case Phase::bodyToEnd: {
            if (buffer.isEmpty())
                return State::needMore;
            // Everything is body until finish() reports the close, so this phase always asks for
            // more.
            if (!appendBody(buffer))
                return State::tooLarge;
            buffer.clear();
            return State::needMore;
        }
        case Phase::done:
            buffer.clear(); // nothing may follow: the connection is not reused
            return State::complete;
        }
    }
}

} // namespace orvella
