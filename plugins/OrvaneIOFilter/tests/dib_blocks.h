// Packed DIBs in global memory as the host hands them to a plug-in, and
// reading the answers back.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dib_records.h"
#include "platform/global_memory.h"

namespace qm::test {

// Builds test pictures as plain row bytes and packs them into one movable memory block, header
// first, then palette, then rows, with no gaps between. The picture makers fill the rows from one
// shared pattern, MakeDib turns the result into a block, and BlockBytes copies a block out again.
// Code that indexes the rows must step by RowBytes, not by the pixel width. The height goes into
// the header as a positive number, so row 0 is the bottom line of the picture as shown.
struct DibPicture {
    int width = 0;
    int height = 0;
    int bits = 8;
    std::vector<RGBQUAD> palette;
    // Rows as stored, each padded to 4 bytes (16-bit rows: samples, padded to an even count).
    std::vector<uint8_t> rows;
};

// Rounds up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 units, so
// 16 bytes of which 15 are used.
inline int RowBytes(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

inline HGLOBAL MakeDib(const DibPicture& p)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = p.width;
    header.biHeight = p.height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(p.bits);
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(p.rows.size());
    header.biClrUsed = static_cast<DWORD>(p.palette.size());
    // A palette entry takes 4 bytes, so with 256 entries the rows begin at 40 + 1024 = 1064.
    const size_t total = sizeof header + 4 * p.palette.size() + p.rows.size();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, total);
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    std::memcpy(bytes, &header, sizeof header);
    if (!p.palette.empty())
        std::memcpy(bytes + sizeof header, p.palette.data(), 4 * p.palette.size());
    std::memcpy(bytes + sizeof header + 4 * p.palette.size(), p.rows.data(), p.rows.size());
    GlobalUnlock(block);
    return block;
}

// The block is only read, and stays the caller's to free.
inline std::vector<uint8_t> BlockBytes(HGLOBAL block)
{
    const size_t size = GlobalSize(block);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
    std::vector<uint8_t> copy(bytes, bytes + size);
    GlobalUnlock(block);
    return copy;
}

inline std::vector<RGBQUAD> GreyPalette()
{
    std::vector<RGBQUAD> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    return palette;
}

// A smooth picture with a bright spot and a dark band, value 0..maxValue.
inline uint32_t PatternValue(int x, int y, int width, int height, uint32_t maxValue)
{
    // A width of 1 would divide 0 by 0 without the guard.
    const double fx = double(x) / (width > 1 ? width - 1 : 1);
    const double fy = double(y) / (height > 1 ? height - 1 : 1);
    // At most 0.2 + 0.5 + 0.2 × 16/17, about 0.89, so the spot's 0.98 stays the brightest value.
    double v = 0.2 + 0.5 * fx * fy + 0.2 * ((x * 7 + y * 13) % 17) / 17.0;
    if ((x - width / 3) * (x - width / 3) + (y - height / 2) * (y - height / 2) < 9)
        v = 0.98;
    // Set last, so the band wins where it crosses the spot in a low picture.
    if (y == height / 4)
        v = 0.05;
    return static_cast<uint32_t>(v * maxValue);
}

inline DibPicture GreyPicture8(int width, int height)
{
    DibPicture p{width, height, 8, GreyPalette(), {}};
    const int stride = RowBytes(width, 8);
    p.rows.assign(size_t(stride) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.rows[size_t(y) * stride + x] = static_cast<uint8_t>(PatternValue(x, y, width, height, 255));
    return p;
}

inline DibPicture Picture24(int width, int height, bool grey)
{
    DibPicture p{width, height, 24, {}, {}};
    const int stride = RowBytes(width, 24);
    p.rows.assign(size_t(stride) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t v = static_cast<uint8_t>(PatternValue(x, y, width, height, 255));
            uint8_t* px = &p.rows[size_t(y) * stride + 3 * x];
            px[0] = px[1] = px[2] = v;
        }
    // Flipping one bit of the red byte sets it 64 apart from blue and green, whatever the pattern
    // gave.
    if (!grey)
        p.rows[size_t(height / 2) * stride + 3 * (width / 2) + 2] ^= 0x40;  // one coloured pixel
    return p;
}

// maxValue must fit 16 bits; 4095 gives a spot of 0.98 × 4095, stored as 4013.
inline DibPicture Picture16(int width, int height, uint32_t maxValue)
{
    DibPicture p{width, height, 16, {}, {}};
    const int stride = RowBytes(width, 16);
    p.rows.assign(size_t(stride) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint16_t v = static_cast<uint16_t>(PatternValue(x, y, width, height, maxValue));
            std::memcpy(&p.rows[size_t(y) * stride + 2 * x], &v, 2);
        }
    return p;
}

}  // namespace qm::test
