// Shared by the enhancement tests: the independent Python writer of the
// records, files read back whole, and small grey and colour pictures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/palettes.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace qm::test {

// The folder is a string constant set by the build, so the script is found from any working
// directory.
inline std::string RecordWriterScript() { return std::string(QM_TEST_DATA_DIR) + "/enhancement_records.py"; }

// Writes one record kind of the Python writer to the path; false with a
// failure recorded when python3 is missing or the writer fails.
inline bool WriteRecordFixture(const std::string& kind, const std::filesystem::path& path)
{
    const CommandResult result = RunCommand({"python3", RecordWriterScript(), kind, path.string()});
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value. The
    // writer's own output goes into the failure message.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.exitCode == 0;
}

// A file that can't be opened gives an empty vector, not an error.
inline std::vector<char> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture whose pixels all differ along both axes, so flips, rotations and
// neighbourhood operations show.
inline COIPImage* MakeGradientImage(DWORD width, DWORD height, DWORD bits)
{
    // The caller owns the returned image; null means that it couldn't be created.
    auto* image = new COIPImage;
    if (!image->Create(width, height, bits)) {
        delete image;
        return nullptr;
    }
    // For 8 and 1 bits a pixel is an index, so these images get a palette; 24-bit pixels carry
    // their colour themselves.
    if (bits == 8)
        image->SetPalette(256, OIPCreateGrayscalePalette());
    if (bits == 1)
        image->SetPalette(2, new RGBQUAD[2]{{0, 0, 0, 0}, {255, 255, 255, 0}});
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x) {
            // The value wraps at 256. For x = 2, y = 3 it is 74 + 33 + 6 = 113; for x = 7, y = 0,
            // 259 becomes 3. With 24 bits the first gives 113, 142, 56. A 1-bit image is a
            // chequerboard instead.
            const BYTE value = static_cast<BYTE>((x * 37 + y * 11 + (x * y) % 7) & 0xFF);
            if (bits == 8)
                image->SetPixelIndex(x, y, value);
            else if (bits == 24)
                image->SetPixelRGB(x, y, value, static_cast<BYTE>(255 - value), static_cast<BYTE>(value / 2));
            else if (bits == 1)
                image->SetBit(x, y, (x + y) & 1);
        }
    return image;
}

// The 16-bit counterpart; here too the caller owns the result, and null means a failed Create.
inline COIPImage16Bit* MakeGradientImage16(DWORD width, LONG height, DWORD bitsStored)
{
    auto* image = new COIPImage16Bit;
    if (!image->Create(width, height, bitsStored)) {
        delete image;
        return nullptr;
    }
    // The remainder by top + 1 keeps values within the stored bits. With a top of 4095, x = 7, y =
    // 0 gives 4291 - 4096 = 195.
    const DWORD top = image->GetMaxValue();
    for (LONG y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x)
            *image->GetPixelPtr(x, y) = static_cast<uint16_t>((x * 613 + static_cast<DWORD>(y) * 97) % (top + 1));
    return image;
}

// Size and depth are compared before any row is read, so both images have rows of the same length.
// A null on either side counts as different, even when both are null.
inline bool SamePixels(const COIPImage* a, const COIPImage* b)
{
    if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() ||
        a->GetBitsPerPixel() != b->GetBitsPerPixel())
        return false;
    // Only the bytes that hold pixels are compared, rounded up to whole bytes, and not any padding
    // behind them: 3 pixels of 24 bits are 9 bytes, 10 pixels of 1 bit are 2.
    const DWORD rowBytes = (a->GetWidth() * a->GetBitsPerPixel() + 7) / 8;
    for (DWORD row = 0; row < a->GetHeight(); ++row)
        if (std::memcmp(a->GetBufferRow(row), b->GetBufferRow(row), rowBytes) != 0)
            return false;
    // Equal indexes can still show different colours, so the palette entries are compared too.
    for (DWORD i = 0; i < a->GetPaletteCount(); ++i) {
        RGBQUAD first{}, second{};
        if (!a->GetPaletteEntry(i, &first) || !b->GetPaletteEntry(i, &second) ||
            std::memcmp(&first, &second, sizeof first) != 0)
            return false;
    }
    return true;
}

// Bits stored must agree as well: the same samples mean another brightness at another depth.
inline bool SamePixels(const COIPImage16Bit* a, const COIPImage16Bit* b)
{
    if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() ||
        a->GetBitsStored() != b->GetBitsStored())
        return false;
    for (LONG y = 0; y < a->GetHeight(); ++y)
        if (std::memcmp(a->GetRow(y), b->GetRow(y), a->GetWidth() * sizeof(uint16_t)) != 0)
            return false;
    return true;
}

}  // namespace qm::test
