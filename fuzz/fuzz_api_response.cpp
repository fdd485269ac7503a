// What comes back from the backend: the HTTP framing (in pieces, as a
// connection delivers it), the error mapping and the decoding of every record.
#include "account/APIClient.h"
#include "account/BackendRecords.h"
#include "account/HttpResponseParser.h"
#include "platform/Trace.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

template<typename T>
void decodeAs(const QByteArray &body)
{
    static_cast<void>(orvella::decodeResponse<T>(QStringLiteral("/fuzz"), body));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orvella::setTraceSink([](const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks where the wire is cut, the second the status.
    const std::size_t cut = data[0];
    const int status = 100 + data[1] % 500;
    const QByteArray wire(reinterpret_cast<const char *>(data + 2), static_cast<qsizetype>(size - 2));

    orvella::HttpResponseParser parser(4096);
    for (qsizetype at = 0; at < wire.size(); at += qsizetype(cut + 1))
        parser.feed(wire.mid(at, qsizetype(cut + 1)));
    parser.finish();
    if (parser.state() == orvella::HttpResponseParser::State::complete && parser.body().size() > 4096)
        std::abort();

    const orvella::APIError error = orvella::APIClient::errorForStatus(status, wire);
    if (error.message.size() > orvella::APIClient::maxMessageLength + 1)
        std::abort();

    decodeAs<orvella::RemoteUser>(wire);
    decodeAs<orvella::RemoteSession>(wire);
    decodeAs<orvella::AuthResponse>(wire);
    decodeAs<orvella::RefreshResponse>(wire);
    decodeAs<orvella::SessionList>(wire);
    decodeAs<orvella::Revoked>(wire);
    return 0;
}
