// The picture size a BMP or PCX header asks for, read from the raw bytes
// before the reader sees them. Run-length files may ask for pictures of up
// to the image library's 2 GiB limit in a few hundred bytes, and the library
// takes that memory and fills it, as it should; under the sanitizers such a
// picture passes the fuzzer's memory limit or time-out without any fault,
// so the targets leave those inputs out. Sizes past the limit are still
// read: the reader refuses them before taking memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::fuzz {

// Declared pictures above this, up to the library's limit, are not read.
constexpr uint64_t kLargestPictureRead = uint64_t{64} << 20;
constexpr uint64_t kLibraryPictureLimit = 0x7FFFFFFFu;

inline uint32_t Little32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }
inline int32_t Little16Signed(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

// Bytes of the picture a BMP (file header, then the info header) or PCX
// header describes, or 0 when the bytes are neither.
inline uint64_t DeclaredPictureBytes(const uint8_t* data, std::size_t size)
{
    if (size >= 30 && data[0] == 'B' && data[1] == 'M') {
        const uint64_t width = Little32(data + 18);
        uint32_t height = Little32(data + 22);
        if (height > 2000000000u)
            height = uint32_t(-int64_t(int32_t(height)));
        const uint32_t bits = uint32_t{data[28]} | uint32_t{data[29]} << 8;
        const uint64_t row = bits == 1 ? (width + 7) / 8 : width * (bits / 8);
        return (row + 3) / 4 * 4 * height;
    }
    if (size >= 68 && data[0] == 0x0A) {
        const int64_t width = int64_t{Little16Signed(data + 8)} - Little16Signed(data + 4) + 1;
        const int64_t height = int64_t{Little16Signed(data + 10)} - Little16Signed(data + 6) + 1;
        if (width <= 0 || height <= 0)
            return 0;
        const uint64_t bits = uint64_t{data[3]} * data[65];
        return (uint64_t(width) * bits + 7) / 8 * uint64_t(height);
    }
    return 0;
}

// True for a picture the library would accept but that is too large to
// read while fuzzing. A target that does more with the picture than read it
// passes a smaller bound.
inline bool TooLargeToRead(const uint8_t* data, std::size_t size, uint64_t largest = kLargestPictureRead)
{
    const uint64_t bytes = DeclaredPictureBytes(data, size);
    return bytes > largest && bytes <= kLibraryPictureLimit;
}

}  // namespace qm::fuzz
