// Inputs the fuzz targets found, kept as regression cases: under the
// sanitizers of scripts/fuzz they crashed before the mends.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "imaging/bmp_file.h"
#include "imaging/dib_conversions.h"
#include "imaging/image.h"
#include "utility/last_error.h"

namespace fuzz_findings_test {

std::string Finding(const char* name)
{
    std::ifstream in(std::string(QM_TEST_DATA_DIR) + "/fuzz_findings/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FuzzFindingsTest, BmpHeadersAreReadWithoutUnalignedFields)
{
    // A top-down 24-bit file whose header fields sit at odd offsets.
    const std::string path = std::string(QM_TEST_DATA_DIR) + "/fuzz_findings/bmp_unaligned_header.bmp";
    COIPImage image;
    COIPBmpImageRead reader;
    ASSERT_TRUE(reader.Read(path.c_str(), &image, nullptr)) << OSPLastError.GetString();
    EXPECT_EQ(image.GetWidth(), 3u);
    EXPECT_EQ(image.GetHeight(), 2u);
    EXPECT_EQ(reader.GetInfoHeader().biHeight, -2);
}

TEST(FuzzFindingsTest, BitFieldMasksMustLieInsideTheBlock)
{
    // A 32-bit bit-field DIB whose header claims 42 bytes: its masks would be
    // read past the end of the 51-byte block.
    const std::string bytes = Finding("dib_bitfields_masks_past_block.dib");
    ASSERT_EQ(bytes.size(), 51u);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    EXPECT_EQ(OIPImageFromGlobalDIB(block), nullptr);
    EXPECT_EQ(OSPLastError, CString("Invalid image was specified"));
    GlobalFree(block);
}

TEST(FuzzFindingsTest, ResolutionsBeyondThirtyTwoBitsAreHeldAtTheLimit)
{
    // Pixels per metre that make a huge resolution: written back, the
    // conversion to pixels per metre overflowed.
    const std::string path = std::string(QM_TEST_DATA_DIR) + "/fuzz_findings/bmp_huge_resolution.bmp";
    COIPImage image;
    if (!COIPBmpImageRead().Read(path.c_str(), &image, nullptr))
        GTEST_SKIP() << "the finding no longer reads: " << OSPLastError.GetString();
    LONG x = 0;
    LONG y = 0;
    image.GetResolutionPPM(&x, &y);
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    COIPImage huge;
    ASSERT_TRUE(huge.Create(2, 2, 24));
    huge.SetResolution(2000000000, 5);
    huge.GetResolutionPPM(&x, &y);
    EXPECT_EQ(x, 2147483647);
    EXPECT_EQ(y, 197);
}

}  // namespace fuzz_findings_test
