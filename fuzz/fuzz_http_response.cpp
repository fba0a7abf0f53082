// Arbitrary bytes as an HTTP response, fed whole and then in pieces of a
// size the first byte picks: the reader completes, fails with an "http"
// error or wants more, never reads past its input, and both feedings agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "http_message_reader.h"

namespace {

struct Result {
    bool complete;
    int error;
    std::size_t parts;
    std::size_t bytes;
};

Result Feed(const uint8_t* data, size_t size, size_t piece)
{
    ko::net::http_message_reader reader;
    Vu::Http::Response* response = Vu::Http::Response::Create();
    std::string pending;
    for (size_t at = 0; at < size && !reader.IsComplete() && !reader.GetError(); at += piece) {
        pending.append(reinterpret_cast<const char*>(data) + at, std::min(piece, size - at));
        const size_t used =
            reader.Parse(reinterpret_cast<const uint8_t*>(pending.data()), pending.size(), *response, true);
        if (used > pending.size())
            std::abort();
        pending.erase(0, used);
    }
    reader.finish_at_close();
    Result r{reader.IsComplete(), reader.GetError(), response->parts.size(), 0};
    for (const auto& part : response->parts)
        r.bytes += part->bytes.size();
    response->Release();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = 1 + data[0] % 7;
    const Result whole = Feed(data + 1, size - 1, size);
    const Result pieces = Feed(data + 1, size - 1, piece);
    if (whole.complete != pieces.complete || whole.error != pieces.error || whole.parts != pieces.parts ||
        whole.bytes != pieces.bytes)
        std::abort();
    return 0;
}
