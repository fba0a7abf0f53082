/*
 * Walks a PNG from chunk to chunk by declared length and, at the first length the data cannot
 * hold, replaces the rest with a closing chunk.
 */
#include "png_chunks.h"

#include <cstring>

namespace qm::platform::imaging {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Length, type and CRC around each chunk's data.
constexpr size_t kChunkFrame = 12;
// IEND carries no data, so the same twelve bytes, CRC included, can close any file.
constexpr uint8_t kEnd[kChunkFrame] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

bool TrimOverlongPngChunks(std::vector<uint8_t>& bytes)
{
    if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
        return false;
    size_t at = sizeof kSignature;
    while (bytes.size() - at >= kChunkFrame) {
        const uint64_t length = BigEndian32(bytes.data() + at);
        // The frame is subtracted from what remains, which the loop condition keeps from wrapping.
        // With 40 bytes left, a length of 28 fits and 29 is cut.
        if (length > bytes.size() - at - kChunkFrame) {
            bytes.resize(at);
            bytes.insert(bytes.end(), kEnd, kEnd + kChunkFrame);
            return true;
        }
        // The walk ends at IEND, so bytes after it are neither checked nor removed.
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0)
            return false;
        at += kChunkFrame + static_cast<size_t>(length);
    }
    return false;
}

}  // namespace qm::platform::imaging
