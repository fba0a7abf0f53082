// Byte order of the encoded dataset: little-endian words read in place, and
// the per-value swaps of Explicit VR Big Endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ko::dicom {

inline uint16_t load_le16(const uint8_t* p) noexcept { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint16_t load_be16(const uint8_t* p) noexcept { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t load_le32(const uint8_t* p) noexcept
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline uint32_t load_be32(const uint8_t* p) noexcept
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}
inline uint16_t load16(const uint8_t* p, bool bigEndian) noexcept { return bigEndian ? load_be16(p) : load_le16(p); }
inline uint32_t load32(const uint8_t* p, bool bigEndian) noexcept { return bigEndian ? load_be32(p) : load_le32(p); }

inline void store16(uint8_t* p, uint16_t value, bool bigEndian) noexcept
{
    if (bigEndian) {
        p[0] = static_cast<uint8_t>(value >> 8);
        p[1] = static_cast<uint8_t>(value);
    } else {
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
    }
}
inline void store32(uint8_t* p, uint32_t value, bool bigEndian) noexcept
{
    if (bigEndian) {
        store16(p, static_cast<uint16_t>(value >> 16), true);
        store16(p + 2, static_cast<uint16_t>(value), true);
    } else {
        store16(p, static_cast<uint16_t>(value), false);
        store16(p + 2, static_cast<uint16_t>(value >> 16), false);
    }
}

// Reverses the bytes of each `width`-byte value of a block in place (a
// trailing partial value is left alone).
inline void swap_each(uint8_t* bytes, size_t length, unsigned width) noexcept
{
    if (width < 2)
        return;
    for (size_t i = 0; i + width <= length; i += width)
        for (unsigned a = 0, b = width - 1; a < b; ++a, --b) {
            const uint8_t t = bytes[i + a];
            bytes[i + a] = bytes[i + b];
            bytes[i + b] = t;
        }
}

// Copies a block, reversing the bytes of each `width`-byte value.
inline void copy_swapped(uint8_t* target, const uint8_t* source, size_t length, unsigned width) noexcept
{
    if (length == 0)
        return;  // an empty value may have no storage at all
    std::memcpy(target, source, length);
    swap_each(target, length, width);
}

}  // namespace ko::dicom
