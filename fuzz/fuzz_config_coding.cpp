// config.json as a user might leave it: decoding never crashes, and whatever
// decodes survives an encode and a decode unchanged.
#include "config/ConfigCoding.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QString failure;
    const std::optional<orvella::PlaylistConfig> config = orvella::decodePlaylistConfig(json, &failure);
    if (!config)
        return 0;
    const QByteArray written = orvella::encodePlaylistConfig(*config);
    const std::optional<orvella::PlaylistConfig> back = orvella::decodePlaylistConfig(written, &failure);
    // NaN never equals itself, but JSON cannot carry it; any other difference is a fault.
    if (!back || !(*back == *config) || orvella::encodePlaylistConfig(*back) != written)
        std::abort();
    return 0;
}
