// libFuzzer target for the compressed container's code stream.
//
// The first input byte picks how the bytes are cut into reads and writes;
// the rest is used twice: decoded as a code stream (which must end in a
// definite state without overrunning anything), and compressed and expanded
// again (which must give back the same bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "utility/lzw_codec.h"

namespace {

class VectorSink : public COSPLzwByteSink {
public:
    BOOL PutByte(BYTE value) override {
        bytes.push_back(value);
        return TRUE;
    }
    std::vector<BYTE> bytes;
};

class SpanSource : public COSPLzwByteSource {
public:
    SpanSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    BOOL GetByte(BYTE& value) override {
        if (m_next >= m_size)
            return FALSE;
        value = m_data[m_next++];
        return TRUE;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_next = 0;
};

// A container keeps one codec across its sections; so does the fuzzer.
COSPLzwCodec& Codec() {
    static COSPLzwCodec codec;
    return codec;
}

void DecodeArbitraryStream(const uint8_t* data, size_t size, UINT chunk) {
    COSPLzwCodec& codec = Codec();
    if (!codec.PrepareDictionary())
        abort();
    SpanSource source(data, size);
    std::vector<BYTE> buffer(chunk);
    while (codec.Decode(buffer.data(), chunk, source) != 0) {
    }
    if (codec.GetDecodeState() == COSPLzwCodec::DecodeState::Running)
        abort();  // reads returned nothing without an end or a fault
}

void RoundTrip(const uint8_t* data, size_t size, UINT chunk) {
    COSPLzwCodec& codec = Codec();
    if (!codec.PrepareDictionary())
        abort();
    VectorSink sink;
    for (size_t offset = 0; offset < size; offset += chunk) {
        const UINT count = static_cast<UINT>(size - offset < chunk ? size - offset : chunk);
        if (codec.Encode(data + offset, count, sink) != count)
            abort();
    }
    if (!codec.FinishSection(sink))
        abort();

    if (!codec.PrepareDictionary())
        abort();
    SpanSource source(sink.bytes.data(), sink.bytes.size());
    std::vector<BYTE> back;
    std::vector<BYTE> buffer(chunk);
    UINT got = 0;
    while ((got = codec.Decode(buffer.data(), chunk, source)) != 0)
        back.insert(back.end(), buffer.begin(), buffer.begin() + got);
    if (codec.GetDecodeState() != COSPLzwCodec::DecodeState::EndReached)
        abort();
    if (back.size() != size || (size != 0 && std::memcmp(back.data(), data, size) != 0))
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const UINT chunk = static_cast<UINT>(data[0]) + 1;
    DecodeArbitraryStream(data + 1, size - 1, chunk);
    RoundTrip(data + 1, size - 1, chunk);
    return 0;
}
