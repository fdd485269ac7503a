#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <optional>

namespace orvella {

// Reads one HTTP/1.x response from the bytes of a connection, as they come.
// Interim 1xx answers are skipped; the body is framed by Content-Length,
// chunked transfer coding, or the end of the connection. Nothing beyond the
// limits is kept: a longer body or header block stops the reading.
class HttpResponseParser
{
public:
    enum class State {
        needMore,  // feed more bytes, or report the end of the connection
        complete,  // status, headers and body are all there
        malformed, // not an HTTP answer
        tooLarge,  // the header block or the body passed its limit
    };

    explicit HttpResponseParser(qint64 maxBodyBytes, bool expectsBody = true);

    // Takes the next bytes read from the connection.
    State feed(const QByteArray &bytes);
    // The peer closed the connection; a body framed by that end is complete.
    State finish();

    State state() const { return current; }
    // Whether any byte of a response arrived at all.
    bool receivedAnything() const { return anyInput; }
    int status() const { return statusCode; }
    const QByteArray &body() const { return content; }
    // Names in lower case, in the order received.
    const QList<QPair<QByteArray, QByteArray>> &headers() const { return headerFields; }

    static constexpr qint64 maxHeaderBytes = 64 * 1024;

private:
    enum class Phase { head, sizedBody, chunkSize, chunkData, chunkDataEnd, trailers, bodyToEnd, done };

    State step();
    bool parseHead(const QByteArray &head);
    bool appendBody(const QByteArray &bytes);
    // Moves what is buffered of the `remaining` counted bytes (a sized body or
    // a chunk) into the body and goes to `next` once all came; a state to
    // return when it has to stop.
    std::optional<State> takeCounted(Phase next);
    // One line ending in CRLF (or LF) from the front of the buffer, without it.
    bool takeLine(QByteArray &line);

    qint64 maxBody;
    bool expectsBody;
    State current = State::needMore;
    Phase phase = Phase::head;
    bool anyInput = false;
    QByteArray buffer;
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headerFields;
    QByteArray content;
    qint64 remaining = 0; // of the sized body or of the current chunk
};

} // namespace orvella
