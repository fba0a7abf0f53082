/*
 * Packs and unpacks raw deflate data, the form without zlib header or checksum, between memory
 * buffers through zlib. Both functions run the same loop: point the stream at the unread input and
 * the free output, call zlib, then add what it used and made to two running totals. The totals are
 * size_t, so they carry on past what one 32-bit call can count.
 */
#include "kodicom/deflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include "kodicom/errors.h"

namespace ko::dicom {
namespace {

// zlib counts in 32-bit units; feed it in slices.
constexpr size_t kSlice = 1u << 30;
// Datasets are addressed with 32-bit lengths.
constexpr size_t kLargestInflated = std::numeric_limits<uint32_t>::max();

}  // namespace

std::vector<uint8_t> inflate_raw(const uint8_t* bytes, size_t length)
{
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw std::bad_alloc();
    // Releases zlib's state on the normal return and on a throw out of the loop alike.
    struct End {
        z_stream& s;
        ~End() { inflateEnd(&s); }
    } end{stream};

    std::vector<uint8_t> out;
    // The first guess is four times the input: 10,000 bytes start with 40,000 of room, 500 bytes
    // with the floor of 4096.
    out.resize(std::min<size_t>(std::max<size_t>(length * 4, 4096), kLargestInflated));
    size_t produced = 0;
    size_t consumed = 0;
    for (;;) {
        if (produced == out.size()) {
            if (out.size() >= kLargestInflated)
                throw_invalid_file();
            out.resize(std::min(out.size() * 2, kLargestInflated));
        }
        const size_t feed = std::min(length - consumed, kSlice);
        const size_t room = std::min(out.size() - produced, kSlice);
        // The pointers are set afresh each round, because the resize above may have moved the
        // buffer.
        stream.next_in = const_cast<Bytef*>(bytes + consumed);
        stream.avail_in = static_cast<uInt>(feed);
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(room);
        const int status = inflate(&stream, Z_NO_FLUSH);
        consumed += feed - stream.avail_in;
        produced += room - stream.avail_out;
        if (status == Z_STREAM_END)
            break;
        if (status == Z_BUF_ERROR && consumed == length && stream.avail_out != 0)
            throw_invalid_file();  // the stream ends before its last block
        // Z_BUF_ERROR that gets this far only means no progress was possible; the next round
        // brings more room or input.
        if (status != Z_OK && status != Z_BUF_ERROR)
            throw_invalid_file();
    }
    out.resize(produced);
    return out;
}

std::vector<uint8_t> deflate_raw(const uint8_t* bytes, size_t length)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    struct End {
        z_stream& s;
        ~End() { deflateEnd(&s); }
    } end{stream};

    // The bound covers at most one slice of input; longer input relies on the doubling in the
    // loop.
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(std::min(length, kSlice))) + 64);
    size_t produced = 0;
    size_t consumed = 0;
    for (;;) {
        if (out.size() - produced < 4096)
            out.resize(out.size() * 2);
        const size_t feed = std::min(length - consumed, kSlice);
        const size_t room = std::min(out.size() - produced, kSlice);
        stream.next_in = const_cast<Bytef*>(bytes + consumed);
        stream.avail_in = static_cast<uInt>(feed);
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(room);
        // Z_FINISH may be given only once the rest of the input fits this call, and must then be
        // repeated until Z_STREAM_END. It is, as the remainder can only shrink. Empty input is
        // last at once and yields a valid empty stream.
        const bool last = consumed + feed == length;
        const int status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        consumed += feed - stream.avail_in;
        produced += room - stream.avail_out;
        if (status == Z_STREAM_END)
            break;
        if (status != Z_OK && status != Z_BUF_ERROR)
            throw std::runtime_error("Deflate failed");
    }
    out.resize(produced);
    return out;
}

}  // namespace ko::dicom
