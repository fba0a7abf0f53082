/*
 * Checks the PCX reader on its own and behind the function that opens a file of unknown format.
 * Good files are written by ImageMagick, whose decoding then serves as the reference, while odd
 * and broken ones come from a Python script or are written byte by byte. Refusals are checked by
 * their exact message, which is found in OSPLastError after a direct call to the reader and in the
 * error argument after OIPOpenImageFile.
 */
#include "imaging/pcx_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "imaging/bmp_file.h"
#include "imaging/image.h"
#include "imaging/image_files.h"
#include "peer_tools.h"
#include "test_images.h"
#include "testsupport/isolated_folders.h"
#include "utility/last_error.h"

namespace pcx_file_test {

using namespace oip_test;

// GoogleTest builds a new fixture for each test, so every test works in its own folder and file
// names cannot clash between tests.
class PcxFileTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (folder.path() / name).string(); }
    // Opens the file through the format detection and compares every sample with ImageMagick's
    // decoding. A failed ASSERT leaves only this helper; the calling test goes on with its next
    // file.
    void ExpectReadsAsImageMagick(const std::string& path, DWORD bits)
    {
        COIPImage image;
        ASSERT_TRUE(OIPOpenImageFile(&image, path.c_str(), nullptr, nullptr)) << OSPLastError.GetString();
        EXPECT_EQ(image.GetBitsPerPixel(), bits) << path;
        // Kind 2 stands for PCX; a BMP file gives 1, as a later test shows.
        EXPECT_EQ(image.GetFileKind(), 2);
        Rgb reference;
        ASSERT_TRUE(ParseNetpbm(RunCommand("convert " + path + " -depth 8 ppm:-").output, reference));
        const Rgb ours = ColoursOf(image);
        EXPECT_EQ(ours.width, reference.width);
        // Compared inside EXPECT_TRUE so that a failure prints the path and not thousands of
        // samples.
        EXPECT_TRUE(ours.samples == reference.samples) << path;
    }
    // Has the script write the named kind of file and returns its path. The status is checked with
    // EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    std::string Make(const char* kind)
    {
        const std::string path = Path(std::string(kind) + ".pcx");
        EXPECT_EQ(RunCommand("/usr/bin/python3 " + std::string(QM_TEST_DATA_DIR) + "/make_pcx.py " + kind + " " + path)
                      .status,
                  0);
        return path;
    }
    qm::test::TempFolder folder{"qm-pcx"};
};

TEST_F(PcxFileTest, ImageMagickFilesReadToItsPixels)
{
    QM_REQUIRE_PEER(HaveProgram("convert"), "ImageMagick (convert)");
    const std::string source = Path("source.ppm");
    // PCX lines take an even number of bytes, so 37 pixels of 8 bits are stored as 38 and the
    // reader has to drop the last one. The fixed seed gives the same noise on each run.
    WritePpm(source, 37, 23, 8);  // an odd width
    // The status of these commands is not looked at; a file that was not written makes the opening
    // in the helper fail.
    RunCommand("convert " + source + " pcx:" + Path("c24.pcx"));
    RunCommand("convert " + source + " -colors 200 -type Palette pcx:" + Path("c8.pcx"));
    RunCommand("convert " + source + " -colors 2 -depth 1 -type Palette pcx:" + Path("c1.pcx"));
    ExpectReadsAsImageMagick(Path("c24.pcx"), 24);
    ExpectReadsAsImageMagick(Path("c8.pcx"), 8);
    ExpectReadsAsImageMagick(Path("c1.pcx"), 1);
}

TEST_F(PcxFileTest, HandMadeFilesAndTheirRefusals)
{
    QM_REQUIRE_PEER(HaveProgram("python3"), "python3");
    COIPImage image;
    COIPPcxImageRead reader;
    ASSERT_TRUE(reader.Read(Make("rgb1plane").c_str(), &image, nullptr)) << OSPLastError.GetString();
    RGBQUAD colour{};
    image.GetPixelColor(0, 0, &colour);
    EXPECT_EQ(colour.rgbRed, 255);
    image.GetPixelColor(2, 0, &colour);
    EXPECT_EQ(colour.rgbBlue, 255);
    image.GetPixelColor(1, 1, &colour);
    EXPECT_EQ(colour.rgbGreen, 255);

    EXPECT_FALSE(reader.Read(Make("twoplanes").c_str(), &image, nullptr));
    EXPECT_EQ(OSPLastError, CString("Unsupported number of color bits (2)"));
    EXPECT_FALSE(reader.Read(Make("nopalette").c_str(), &image, nullptr));
    EXPECT_EQ(OSPLastError, CString("Invalid color table detected"));
    // Cut short: read without error, the missing pixels 0.
    ASSERT_TRUE(reader.Read(Make("cut24").c_str(), &image, nullptr));
    image.GetPixelColor(3, 2, &colour);
    // The three bytes are added as ints and cannot be negative, so a sum of 0 means that each of
    // them is 0.
    EXPECT_EQ(colour.rgbRed + colour.rgbGreen + colour.rgbBlue, 0);
    image.GetPixelColor(0, 0, &colour);
    EXPECT_EQ(colour.rgbRed, 10);
    EXPECT_EQ(colour.rgbGreen, 14);  // the second plane starts at bytes per line
    image.GetPixelColor(0, 1, &colour);  // the row the file ends in keeps what it has
    EXPECT_EQ(colour.rgbRed, 10);
    EXPECT_EQ(colour.rgbGreen, 14);
    // In row 1 the green plane still has the byte of pixel 0, checked above as 14, but the one for
    // pixel 1 is gone and reads as 0.
    image.GetPixelColor(1, 1, &colour);
    EXPECT_EQ(colour.rgbGreen, 0);
    EXPECT_FALSE(reader.Read(Make("negative").c_str(), &image, nullptr));
    EXPECT_EQ(OSPLastError, CString("Invalid image dimensions (0x4)"));
    // Lines too short for the width: the pixels they lack are not in the file.
    EXPECT_FALSE(reader.Read(Make("shortline").c_str(), &image, nullptr));
    EXPECT_EQ(OSPLastError, CString("Invalid bytes per line (8)"));
    EXPECT_FALSE(reader.Read((std::string(QM_TEST_DATA_DIR) + "/fuzz_findings/pcx_lines_of_no_bytes.pcx").c_str(), &image,
                             nullptr));
    EXPECT_EQ(OSPLastError, CString("Invalid bytes per line (0)"));
}

TEST_F(PcxFileTest, FilesAreOpenedByContentNotByName)
{
    auto picture = NoiseImage(9, 5, 24);
    const std::string disguised = Path("really-a-bmp.pcx");
    ASSERT_TRUE(COIPBmpImageWrite().Write(disguised.c_str(), picture.get(), nullptr));
    COIPImage image;
    ASSERT_TRUE(OIPOpenImageFile(&image, disguised.c_str(), nullptr, nullptr));
    EXPECT_EQ(image.GetFileKind(), 1);
    EXPECT_TRUE(OIPIsImageFile(disguised.c_str()));

    CString error;
    EXPECT_FALSE(OIPOpenImageFile(&image, Path("missing.bmp").c_str(), nullptr, &error));
    EXPECT_EQ(error, CString("The specified file did not exist"));
    // An empty path gets the same message as a missing file, whereas a directory has its own.
    EXPECT_FALSE(OIPOpenImageFile(&image, "", nullptr, &error));
    EXPECT_EQ(error, CString("The specified file did not exist"));
    EXPECT_FALSE(OIPOpenImageFile(&image, folder.path().c_str(), nullptr, &error));
    EXPECT_EQ(error, CString("The specified file was a directory"));
    const std::string text = Path("notes.txt");
    std::ofstream(text) << "hello";
    EXPECT_FALSE(OIPOpenImageFile(&image, text.c_str(), nullptr, &error));
    EXPECT_EQ(error, CString("Unrecognized file format"));
    EXPECT_FALSE(OIPIsImageFile(text.c_str()));
    // A first byte 0x0A decides for PCX: its reader's message, no other tried.
    const std::string fake = Path("fake.bmp");
    // The length 3 is given explicitly, and the third byte is the encoding 2 that the message
    // quotes. The zeros make the file longer than the 128-byte PCX header. The temporary stream
    // closes at the end of the statement, so the bytes are on disk before the file is opened.
    std::ofstream(fake, std::ios::binary) << std::string("\x0A\x05\x02", 3) << std::string(200, '\0');
    EXPECT_FALSE(OIPOpenImageFile(&image, fake.c_str(), nullptr, &error));
    EXPECT_EQ(error, CString("Invalid PCX encoding (2)!"));
}

}  // namespace pcx_file_test
