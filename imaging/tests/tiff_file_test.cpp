#include "imaging/tiff_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/image_files.h"
#include "peer_tools.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/win_messages.h"
#include "test_images.h"
#include "testsupport/isolated_folders.h"
#include "utility/last_error.h"

using namespace oip_test;

namespace {

class TiffFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(HaveProgram("convert") && HaveProgram("tiffcp") && HaveProgram("tiffinfo"),
                        "ImageMagick and libtiff-tools");
        source = Path("source.ppm");
        WritePpm(source, 29, 17, 6);
        GetAsyncKeyState(static_cast<int>(VK_ESCAPE));
    }
    std::string Path(const std::string& name) const { return (folder.path() / name).string(); }
    Rgb Reference(const std::string& path, const char* format = "ppm")
    {
        Rgb rgb;
        // -auto-orient: ImageMagick shows rows as stored unless asked to apply the orientation.
        EXPECT_TRUE(ParseNetpbm(RunCommand("convert " + path + " -auto-orient -depth " + (std::string(format) == "pgm" ? "16 " : "8 ") +
                                           format + ":-").output,
                                rgb));
        return rgb;
    }
    qm::test::TempFolder folder{"qm-tiff"};
    std::string source;
};

TEST_F(TiffFileTest, OutsideFilesReadToTheirPixels)
{
    struct Case {
        const char* name;
        std::string make;
        DWORD bits;
    };
    const Case cases[] = {
        {"rgb.tif", "convert " + source + " -compress None " + Path("rgb.tif"), 24},
        {"lzw.tif", "convert " + source + " -compress LZW " + Path("lzw.tif"), 24},
        {"palette.tif", "convert " + source + " -colors 60 -type Palette " + Path("palette.tif"), 8},
        {"grey.tif", "convert " + source + " -colorspace Gray -depth 8 " + Path("grey.tif"), 8},
        {"white.tif", "convert " + source + " -colorspace Gray -depth 8 -define tiff:photometric=min-is-white " +
                          Path("white.tif"), 8},
        {"bottom.tif", "convert " + source + " -orient BottomLeft " + Path("bottom.tif"), 24},
        {"mono.tif", "convert " + source + " -monochrome -type Bilevel -depth 1 " + Path("mono.tif"), 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RunCommand(c.make).status, 0) << c.name;
        const std::string path = Path(c.name);
        EXPECT_TRUE(OIPIsTiffFile(path.c_str())) << c.name;
        COIPImage image;
        ASSERT_TRUE(OIPOpenImageFile(&image, path.c_str(), nullptr, nullptr)) << c.name << OSPLastError.GetString();
        EXPECT_EQ(image.GetBitsPerPixel(), c.bits) << c.name;
        EXPECT_EQ(image.GetFileKind(), 5);
        const Rgb reference = Reference(path);
        const Rgb ours = ColoursOf(image);
        EXPECT_TRUE(ours.samples == reference.samples) << c.name;
        if (c.bits == 8 && std::string(c.name) != "palette.tif") {
            EXPECT_EQ(image.GetPalette()[9].rgbRed, 9) << c.name;  // the identity ramp
        }
    }
    // Three pages put together by tiffcp.
    ASSERT_EQ(RunCommand("tiffcp " + Path("rgb.tif") + " " + Path("grey.tif") + " " + Path("mono.tif") + " " +
                         Path("pages.tif")).status, 0);
    COIPTiffImageRead reader;
    EXPECT_EQ(reader.GetPageCount(Path("pages.tif").c_str()), 3);
    COIPImage page;
    ASSERT_TRUE(reader.Read(Path("pages.tif").c_str(), &page, 2, nullptr));
    EXPECT_EQ(page.GetBitsPerPixel(), 1u);
    EXPECT_FALSE(reader.Read(Path("pages.tif").c_str(), &page, 3, nullptr));
    EXPECT_EQ(OSPLastError, CString("Unable to retrieve image #3"));
    EXPECT_EQ(reader.GetPageCount(Path("missing.tif").c_str()), 0);
}

TEST_F(TiffFileTest, SixteenBitPagesAndRefusals)
{
    const std::string grey16 = Path("grey16.tif");
    ASSERT_EQ(RunCommand("convert " + source + " -colorspace Gray -depth 16 " + grey16).status, 0);
    COIPTiffImageRead reader;
    COIPImage16Bit wide;
    ASSERT_TRUE(reader.Read16(grey16.c_str(), &wide, 0, nullptr)) << OSPLastError.GetString();
    const Rgb reference = Reference(grey16, "pgm");
    ASSERT_EQ(reference.width, 29);
    // Row height − 1 is the top row of the picture.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 29; ++x)
            ASSERT_EQ(wide.GetRow(16 - y)[x], reference.samples[size_t(y) * 29 + size_t(x)]) << x << "," << y;
    COIPImage narrow;
    EXPECT_FALSE(reader.Read(grey16.c_str(), &narrow, 0, nullptr));
    EXPECT_EQ(OSPLastError, CString("Unsupported color scheme (16 bits per pixel)"));
    const std::string rgb16 = Path("rgb16.tif");
    ASSERT_EQ(RunCommand("convert " + source + " -depth 16 " + rgb16).status, 0);
    COIPImage16Bit refused;
    EXPECT_FALSE(reader.Read16(rgb16.c_str(), &refused, 0, nullptr));
    EXPECT_EQ(OSPLastError, CString("Unsupported color scheme (48 bits per pixel, 2 photometric"));

    // Written back, the file's first row is the top row, as convert sees it.
    const std::string ours = Path("ours16.tif");
    ASSERT_TRUE(COIPTiffImageWrite().Write16(ours.c_str(), &wide, nullptr)) << OSPLastError.GetString();
    const Rgb back = Reference(ours, "pgm");
    EXPECT_TRUE(back.samples == reference.samples);
}

TEST_F(TiffFileTest, OurFilesCarryTheirTagsAndReadBackEverywhere)
{
    for (DWORD bits : {1u, 8u, 24u}) {
        auto picture = NoiseImage(29, 13, bits, bits);
        if (bits == 8)
            picture->GetPalette()[3].rgbRed = 200;  // a colour palette
        picture->SetResolution(300, 150);
        const std::string path = Path("ours" + std::to_string(bits) + ".tif");
        COIPTiffImageWrite writer;
        writer.m_compression = 5;
        ASSERT_TRUE(writer.Write(path.c_str(), picture.get(), nullptr)) << OSPLastError.GetString();
        const std::string info = RunCommand("tiffinfo " + path).output;
        EXPECT_NE(info.find("Orvane Imaging Package"), std::string::npos) << info;
        EXPECT_NE(info.find("Rows/Strip: 1"), std::string::npos) << info;
        EXPECT_NE(info.find("Resolution: 300, 150 pixels/inch"), std::string::npos) << info;
        EXPECT_NE(info.find("LZW"), std::string::npos) << info;
        EXPECT_TRUE(ColoursOf(*picture).samples == Reference(path).samples) << bits;
        COIPImage back;
        ASSERT_TRUE(COIPTiffImageRead().Read(path.c_str(), &back, 0, nullptr));
        EXPECT_TRUE(ColoursOf(back).samples == ColoursOf(*picture).samples) << bits;
        EXPECT_EQ(back.GetYResolution(), 150);
    }
}

TEST_F(TiffFileTest, EscLeavesNoFileOrTheOldOneUnchanged)
{
    auto picture = NoiseImage(20, 50, 24);
    const std::string path = Path("esc.tif");
    static int rows;
    rows = 0;
    const OSPPositionCallback pressAtRowFour = [](double) -> int32_t {
        if (++rows == 4)
            qm::platform::ui::LatchEscapePress();
        return 0;
    };
    COIPTiffImageWrite writer;
    EXPECT_FALSE(writer.Write(path.c_str(), picture.get(), pressAtRowFour));
    EXPECT_TRUE(writer.IsAborted());
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(writer.Write(path.c_str(), picture.get(), nullptr));
    const auto size = std::filesystem::file_size(path);
    rows = 0;
    auto other = NoiseImage(40, 60, 24, 3);
    EXPECT_FALSE(writer.Write(path.c_str(), other.get(), pressAtRowFour));
    EXPECT_EQ(std::filesystem::file_size(path), size);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

}  // namespace
