#include "utility/crc32.h"

#include <zlib.h>

#include <algorithm>

uint32_t OSPCrc32(const void* bytes, size_t count, uint32_t previous)
{
    // zlib's CRC-32 is the same reflected 0xEDB88320 code, and its slicing
    // keeps a check over a whole record file (each open makes one) cheap.
    const auto* p = static_cast<const Bytef*>(bytes);
    uLong crc = previous;
    while (count > 0) {
        const size_t piece = std::min<size_t>(count, 1u << 30);
        crc = crc32(crc, p, static_cast<uInt>(piece));
        p += piece;
        count -= piece;
    }
    return static_cast<uint32_t>(crc);
}
