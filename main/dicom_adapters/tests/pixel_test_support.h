// Marker images for the pixel tests: small, of odd sizes (so DIB rows carry
// padding) and asymmetric (so a flip or a turn shows), with the samples
// expected of them top-down, and the samples peers decode from a file.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dicom_test_support.h"
#include "imaging/image.h"
#include "imaging/palettes.h"

namespace qm::test {

constexpr UINT kMarkerWidth = 7;
constexpr UINT kMarkerHeight = 5;

// Top-down samples: one byte per grey pixel, R, G, B per colour pixel,
// little-endian 16-bit words for deep grey.
using Samples = std::vector<uint8_t>;

inline uint8_t MarkerGrey(UINT x, UINT y) { return static_cast<uint8_t>(x * 31 + y * 43 + (x == 0 && y == 0 ? 200 : 0)); }

struct MarkerImage {
    std::unique_ptr<COIPImage> image;
    Samples expected;  // top-down, as RGB for every kind but grey
    bool grey = false;
};

// kind: 1 one bit, 8 grey palette, 9 colour palette, 24 true colour.
inline MarkerImage MakeMarkerImage(int kind)
{
    MarkerImage marker;
    marker.image = std::make_unique<COIPImage>();
    const DWORD bits = kind == 9 ? 8 : static_cast<DWORD>(kind);
    marker.image->Create(kMarkerWidth, kMarkerHeight, bits);
    marker.image->SetResolution(300, 150);
    if (kind == 1) {
        auto* palette = new RGBQUAD[2]{{0, 0, 0, 0}, {255, 255, 255, 0}};
        marker.image->SetPalette(2, palette);
    } else if (kind == 8) {
        marker.image->SetPalette(256, OIPCreateGrayscalePalette());
    } else if (kind == 9) {
        auto* palette = new RGBQUAD[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = {static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), static_cast<BYTE>(i), 0};
        marker.image->SetPalette(256, palette);
    }
    marker.grey = kind == 8;
    for (UINT y = 0; y < kMarkerHeight; ++y)
        for (UINT x = 0; x < kMarkerWidth; ++x) {
            const uint8_t v = MarkerGrey(x, y);
            if (kind == 1) {
                const int bit = (x + 2 * y) % 3 == 0 || (x == 0 && y == 0);
                marker.image->SetBit(x, y, bit);
                for (int c = 0; c < 3; ++c)
                    marker.expected.push_back(bit ? 255 : 0);
            } else if (kind == 8) {
                marker.image->SetPixelIndex(x, y, v);
                marker.expected.push_back(v);
            } else if (kind == 9) {
                marker.image->SetPixelIndex(x, y, v);
                const RGBQUAD& e = marker.image->GetPalette()[v];
                marker.expected.insert(marker.expected.end(), {e.rgbRed, e.rgbGreen, e.rgbBlue});
            } else {
                const uint8_t r = v, g = static_cast<uint8_t>(255 - v), b = static_cast<uint8_t>(x * 40);
                marker.image->SetPixelRGB(x, y, r, g, b);
                marker.expected.insert(marker.expected.end(), {r, g, b});
            }
        }
    return marker;
}

// 16-bit grey marker samples, little-endian, top-down (12 bits used).
inline Samples MakeMarker16(UINT width = kMarkerWidth, UINT height = kMarkerHeight)
{
    Samples samples;
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) {
            const uint16_t v = static_cast<uint16_t>((x * 397 + y * 1021 + (x == 0 && y == 0 ? 3000 : 0)) % 4096);
            samples.push_back(static_cast<uint8_t>(v & 0xFF));
            samples.push_back(static_cast<uint8_t>(v >> 8));
        }
    return samples;
}

inline Samples ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Samples(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct PeerPixels {
    std::string header;  // rows columns frames samples bits photometric
    Samples samples;
};

// The samples pydicom reads from a decoded (native) file.
inline PeerPixels ReadPeerPixels(const std::string& file)
{
    const std::string raw = file + ".raw";
    PeerPixels pixels;
    pixels.header = Capture(Python() + " " + DataFile("pixel_dump.py") + " " + file + " " + raw);
    pixels.samples = ReadBytes(raw);
    return pixels;
}

inline int MaxDifference(const Samples& a, const Samples& b)
{
    if (a.size() != b.size())
        return 1 << 20;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int d = a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
        worst = d > worst ? d : worst;
    }
    return worst;
}

// The top-down samples of an 8- or 24-bit image (24-bit as R, G, B).
inline Samples ImageSamples(const COIPImage& image)
{
    Samples samples;
    for (UINT y = 0; y < image.GetHeight(); ++y) {
        const BYTE* row = image.GetBufferRow(image.GetHeight() - 1 - y);
        for (UINT x = 0; x < image.GetWidth(); ++x) {
            if (image.GetBitsPerPixel() == 24)
                samples.insert(samples.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
            else
                samples.push_back(row[x]);
        }
    }
    return samples;
}

}  // namespace qm::test

namespace qm::test {

// The samples of a binary PGM or PPM file (8 bits), rows top down.
inline Samples ReadPnmSamples(const std::string& path, int* channels = nullptr)
{
    const Samples bytes = ReadBytes(path);
    std::string text(bytes.begin(), bytes.end());
    std::istringstream header(text);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    header >> magic >> width >> height >> maximum;
    const size_t start = static_cast<size_t>(header.tellg()) + 1;
    const int count = magic == "P6" ? 3 : 1;
    if (channels)
        *channels = count;
    const size_t size = static_cast<size_t>(width) * height * count;
    if (maximum != 255 || start + size > bytes.size())
        return Samples();
    return Samples(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                   bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
}

inline size_t BrightestIndex(const Samples& samples)
{
    size_t best = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i] > samples[best])
            best = i;
    return best;
}

}  // namespace qm::test
