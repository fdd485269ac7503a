/*
 * Checks how HttpResponseParser frames answers and how HttpExchange writes a request head. Each
 * framing row goes to a fresh parser twice: once in one piece and once a byte at a time. Both
 * passes must end in the same state, status and body. The parser gets a body limit of 16 bytes
 * here, so small bodies already reach tooLarge. finish() stands for the peer closing, which is the
 * only way a body with no length can end.
 */
#include "account/HttpExchange.h"
#include "account/HttpResponseParser.h"

#include <QtTest>

using namespace orvella;
using State = HttpResponseParser::State;

Q_DECLARE_METATYPE(HttpResponseParser::State)

// The framing of answers as they come off a connection, in one piece and
// byte by byte (where a parser most often loses its place).
class HttpResponseParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framing_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<bool>("connectionEnds"); // the peer closes after the bytes
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("content length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello") << false
                                        << State::complete << 200 << QByteArray("hello");
        QTest::newRow("bytes after the body are ignored")
            << QByteArray("HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\n{}GARBAGE") << false << State::complete
            << 201 << QByteArray("{}");
        // The chunk extension after the semicolon and the trailer line after the zero chunk are
        // skipped; chunks of 4 and 1 bytes give hello.
        QTest::newRow("chunked with extension and trailer")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=y\r\nhell\r\n1\r\no\r\n0\r\n"
                          "Trailer: 1\r\n\r\n")
            << false << State::complete << 200 << QByteArray("hello");
        // Chunking takes precedence, so the announced 99 is ignored and the zero chunk ends the
        // body at two bytes.
        QTest::newRow("chunked wins over a length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n")
            << false << State::complete << 200 << QByteArray("ok");
        // With no length and no chunking the body runs until finish(), so this row sets
        // connectionEnds.
        QTest::newRow("body to the end of the connection") << QByteArray("HTTP/1.0 200 OK\r\n\r\nuntil close") << true
                                                           << State::complete << 200 << QByteArray("until close");
        // The interim 100 head and its blank line are dropped; status and body come from the 404
        // that follows.
        QTest::newRow("interim answer skipped")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\n{}") << false
            << State::complete << 404 << QByteArray("{}");
        QTest::newRow("204 has no body") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << State::complete
                                         << 204 << QByteArray();
        // finish() before the fifth byte leaves needMore, and the three bytes read so far stay
        // readable.
        QTest::newRow("cut short in the body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel") << true
                                               << State::needMore << 200 << QByteArray("hel");
        // Status reads 0 while the head is unfinished, even though its first line has arrived.
        QTest::newRow("cut short in the head") << QByteArray("HTTP/1.1 200 OK\r\nContent-") << true << State::needMore
                                               << 0 << QByteArray();
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n\r\n") << false << State::malformed << 0
                                  << QByteArray();
        QTest::newRow("status not three digits") << QByteArray("HTTP/1.1 2000 OK\r\n\r\n") << false
                                                 << State::malformed << 0 << QByteArray();
        // The head was parsed, so status 200 is still reported alongside malformed.
        QTest::newRow("lengths disagree")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab") << false
            << State::malformed << 200 << QByteArray();
        QTest::newRow("negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n") << false
                                         << State::malformed << 200 << QByteArray();
        QTest::newRow("chunk size not hex")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n") << false << State::malformed
            << 200 << QByteArray();
        // The announced length alone exceeds the limit, so the answer is refused before any body
        // byte.
        QTest::newRow("announced length past the limit")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3221225472\r\n\r\n") << false << State::tooLarge << 200
            << QByteArray();
        // The 0x10 chunk fills the body to exactly 16 bytes; announcing one more byte would make
        // 17, which turns the state to tooLarge.
        QTest::newRow("chunks past the limit")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n0123456789abcdef\r\n1\r\n") << false
            << State::tooLarge << 200 << QByteArray("0123456789abcdef");
        QTest::newRow("unframed past the limit") << "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(17, 'x') << false
                                                 << State::tooLarge << 200 << QByteArray();
    }
    void framing()
    {
        QFETCH(QByteArray, wire);
        QFETCH(bool, connectionEnds);
        QFETCH(State, state);
        QFETCH(int, status);
        QFETCH(QByteArray, body);

        // The same expectations hold for both passes, so a parser that loses its place at a split
        // between bytes fails the second.
        for (const bool byteByByte : {false, true}) {
            HttpResponseParser parser(16);
            if (byteByByte) {
                for (const char c : std::as_const(wire))
                    parser.feed(QByteArray(1, c));
            } else {
                parser.feed(wire);
            }
            if (connectionEnds)
                parser.finish();
            QCOMPARE(parser.state(), state);
            QCOMPARE(parser.status(), status);
            // Other rows' body column is not compared.
            if (state == State::complete || state == State::needMore)
                QCOMPARE(parser.body(), body);
        }
    }

    void headerBlockHasALimit()
    {
        HttpResponseParser parser(16);
        parser.feed("HTTP/1.1 200 OK\r\n");
        // feed returns the state reached, so an unended header line longer than maxHeaderBytes
        // must already yield tooLarge.
        QCOMPARE(parser.feed("X-Filler: " + QByteArray(HttpResponseParser::maxHeaderBytes, 'a')), State::tooLarge);
    }

    void requestHead()
    {
        HttpExchange::Request request;
        request.method = "POST";
        request.url = QUrl(QStringLiteral("http://[::1]:8787/api/auth/refresh?x=a%20b"));
        // A value that tries to start a header line of its own stays on its line.
        request.headers = {{"X-Device-Name", "Box\r\nX-Injected: 1"}};
        request.body = QByteArray("{}");
        // The value loses its CR and LF, joining its halves on one line. Content-Length follows
        // from the two-byte body, and Connection: close is added. The IPv6 host keeps its brackets
        // and port.
        QCOMPARE(HttpExchange::requestHead(request),
                 QByteArray("POST /api/auth/refresh?x=a%20b HTTP/1.1\r\nHost: [::1]:8787\r\n"
                            "X-Device-Name: BoxX-Injected: 1\r\nContent-Length: 2\r\nConnection: close\r\n\r\n"));

        request.method = "GET";
        request.url = QUrl(QStringLiteral("https://api.example.com"));
        request.headers.clear();
        request.body.reset();
        // With no body there is no Content-Length line. An empty path goes out as /, and the https
        // default port is left out of Host.
        QCOMPARE(HttpExchange::requestHead(request),
                 QByteArray("GET / HTTP/1.1\r\nHost: api.example.com\r\nConnection: close\r\n\r\n"));
    }
};

QTEST_GUILESS_MAIN(HttpResponseParserTest)
#include "tst_http_response_parser.moc"
