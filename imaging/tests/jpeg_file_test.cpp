/*
 * Checks JPEG reading, writing and reduced decoding against outside programs: ImageMagick makes or
 * describes the files, and djpeg supplies reference pixels. The tests share a fixture that owns a
 * temporary folder and writes a small source picture there, and they build their command lines as
 * text from paths in that folder. Failed reads and writes are judged by their return value and by
 * the message left in the shared OSPLastError. The Escape test reaches a running read or write
 * through a progress callback that latches a key press, so the fixture first reads the key state
 * to start without an old one.
 */
#include "imaging/jpeg_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "imaging/image.h"
#include "imaging/image_files.h"
#include "imaging/reduced_copy.h"
#include "peer_tools.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/win_messages.h"
#include "test_images.h"
#include "testsupport/isolated_folders.h"
#include "utility/last_error.h"

namespace jpeg_file_test {

using namespace oip_test;

class JpegFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(HaveProgram("convert") && HaveProgram("identify"), "ImageMagick");
        QM_REQUIRE_PEER(HaveProgram("djpeg") && HaveProgram("cjpeg"), "libjpeg-turbo-progs");
        source = Path("source.ppm");
        WritePpm(source, 45, 31, 4);
        // The result is dropped on purpose. Reading the key uses up a press latched before this
        // test, which could otherwise abort its first read or write.
        GetAsyncKeyState(static_cast<int>(VK_ESCAPE));
    }
    std::string Path(const std::string& name) const { return (folder.path() / name).string(); }
    // Constructed before SetUp runs, so Path can already be used there to place the source
    // picture.
    qm::test::TempFolder folder{"qm-jpeg"};
    std::string source;
};

TEST_F(JpegFileTest, ResolutionsColourSpacesAndPixelsAsDjpegDecodes)
{
    struct Case {
        const char* name;
        std::string make;
        DWORD bits;
        // Expected dots per inch after reading; 0 means the resolution is not checked for this
        // case.
        LONG dpi;
    };
    const std::string bmp = Path("dpcm.bmp");
    // A BMP carries its resolution in pixels per metre: cjpeg writes dots per centimetre.
    RunCommand("convert " + source + " -units PixelsPerCentimeter -density 118 bmp3:" + bmp);
    // Resolutions given per centimetre must come back per inch, rounded to nearest: 118 x 2.54 =
    // 299.72, so 300. With undefined units the stored number comes back as it is.
    const Case cases[] = {
        {"cjpeg from a BMP", "cjpeg -quality 90 " + bmp + " > " + Path("a.jpg"), 24, 300},
        {"per inch", "convert " + source + " -units PixelsPerInch -density 200 " + Path("b.jpg"), 24, 200},
        {"per centimetre", "convert " + source + " -units PixelsPerCentimeter -density 118 " + Path("c.jpg"), 24, 300},
        {"undefined units", "convert " + source + " -units Undefined -density 1 " + Path("d.jpg"), 24, 1},
        {"grey", "convert " + source + " -colorspace Gray " + Path("e.jpg"), 8, 0},
    };
    // Matched to the cases by index, so a new case needs its output name here at the same position
    // as in its command.
    const char* files[] = {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The command must succeed before anything is read, otherwise the later checks would fail
        // for a reason that has nothing to do with the reader.
        ASSERT_EQ(RunCommand(c.make).status, 0) << c.name;
        const std::string path = Path(files[i]);
        EXPECT_TRUE(OIPIsJpegFile(path.c_str())) << c.name;
        COIPImage image;
        ASSERT_TRUE(OIPOpenImageFile(&image, path.c_str(), nullptr, nullptr)) << c.name << OSPLastError.GetString();
        EXPECT_EQ(image.GetBitsPerPixel(), c.bits) << c.name;
        EXPECT_EQ(image.GetFileKind(), 3);
        if (c.dpi != 0) {
            EXPECT_EQ(image.GetXResolution(), c.dpi) << c.name;
        }
        Rgb reference;
        ASSERT_TRUE(ParseNetpbm(RunCommand("djpeg " + path).output, reference)) << c.name;
        Rgb ours = ColoursOf(image);
        // ColoursOf gives three samples per pixel even for a grey picture, while a PGM has one.
        // Keeping the first of each triple brings 45 x 31 x 3 = 4185 samples down to 1395, so the
        // two vectors can be compared.
        if (c.bits == 8) {  // djpeg prints grey files as PGM
            Rgb grey = ours;
            grey.samples.clear();
            for (size_t k = 0; k < ours.samples.size(); k += 3)
                grey.samples.push_back(ours.samples[k]);
            ours = grey;
        }
        // Exact equality, with no tolerance: the reader must decode to the same values as djpeg
        // does with its default settings.
        EXPECT_TRUE(ours.samples == reference.samples) << c.name;
    }
    const std::string cmyk = Path("cmyk.jpg");
    ASSERT_EQ(RunCommand("convert " + source + " -colorspace CMYK " + cmyk).status, 0);
    COIPImage image;
    EXPECT_FALSE(COIPJpegImageRead().Read(cmyk.c_str(), &image, nullptr));
    EXPECT_EQ(OSPLastError, CString("Unsupported color scheme"));
    const std::string broken = Path("broken.jpg");
    // A start-of-image marker and an APP0 marker, then filler. The first two filler bytes are read
    // as the segment length, 0x7878 = 30840, far more than the file holds. The temporary stream
    // closes at the end of this statement, so the bytes are on disk before the read.
    std::ofstream(broken, std::ios::binary) << std::string("\xFF\xD8\xFF\xE0", 4) << std::string(40, 'x');
    EXPECT_FALSE(COIPJpegImageRead().Read(broken.c_str(), &image, nullptr));
    EXPECT_FALSE(OSPLastError.IsEmpty());  // libjpeg's own message
}

TEST_F(JpegFileTest, OurFilesCarryQualityDensityAndDecodeAlike)
{
    for (DWORD bits : {1u, 8u, 24u}) {
        auto picture = NoiseImage(33, 21, bits, bits);
        if (bits == 8)
            picture->GetPalette()[7].rgbRed = 1;  // a colour palette: written as three components
        // Different values across and down, so that swapping the two axes would show.
        picture->SetResolution(300, 150);
        const std::string path = Path("ours" + std::to_string(bits) + ".jpg");
        COIPJpegImageWrite writer;
        // Quality 250 is out of range and must be limited to 100, which identify reports below;
        // the write of low.jpg covers the other end, where 0 becomes 1.
        ASSERT_TRUE(writer.Write(path.c_str(), picture.get(), 250, nullptr)) << OSPLastError.GetString();
        const std::string info = RunCommand("identify -format '%Q %x %y %[colorspace]' " + path).output;
        // Only the 1-bit picture is expected as a grey JPEG; the 8-bit one counts as colour
        // because of its changed palette entry.
        const std::string space = bits == 1 ? "Gray" : "sRGB";
        EXPECT_EQ(info, "100 300 150 " + space) << bits;
        COIPImage back;
        ASSERT_TRUE(COIPJpegImageRead().Read(path.c_str(), &back, nullptr));
        EXPECT_EQ(back.GetXResolution(), 300);
        EXPECT_EQ(back.GetYResolution(), 150);
        Rgb reference;
        ASSERT_TRUE(ParseNetpbm(RunCommand("djpeg -pnm " + path).output, reference));
        EXPECT_EQ(reference.width, 33);
    }
    auto picture = NoiseImage(33, 21, 24);
    const std::string low = Path("low.jpg");
    ASSERT_TRUE(COIPJpegImageWrite().Write(low.c_str(), picture.get(), 0, nullptr));
    EXPECT_EQ(RunCommand("identify -format '%Q' " + low).output, "1");
}

TEST_F(JpegFileTest, EscLeavesNoFileOrTheOldOneUnchanged)
{
    auto picture = NoiseImage(40, 60, 24);
    const std::string path = Path("esc.jpg");
    // Static so that the lambda can count without a capture, which it needs to convert to a plain
    // function pointer. It has to be set back to 0 before each run that should be aborted.
    static int rows;
    rows = 0;
    const OSPPositionCallback pressAtRowFive = [](double) -> int32_t {
        // Equality, not "at least", latches a single press per run. A further press could stay
        // pending and abort the next operation.
        if (++rows == 5)
            qm::platform::ui::LatchEscapePress();
        return 0;
    };
    COIPJpegImageWrite writer;
    EXPECT_FALSE(writer.Write(path.c_str(), picture.get(), 80, pressAtRowFive));
    EXPECT_TRUE(writer.IsAborted());
    EXPECT_EQ(OSPLastError, CString("User abort"));
    EXPECT_FALSE(std::filesystem::exists(path));
    // The same writer succeeds straight after an abort, so neither its aborted state nor the used
    // press may carry over.
    ASSERT_TRUE(writer.Write(path.c_str(), picture.get(), 80, nullptr));
    const auto size = std::filesystem::file_size(path);
    rows = 0;
    // Larger than the first picture and with other content, so a replaced or partly overwritten
    // file would be likely to differ in size.
    auto other = NoiseImage(80, 90, 24, 9);
    EXPECT_FALSE(writer.Write(path.c_str(), other.get(), 80, pressAtRowFive));
    EXPECT_EQ(std::filesystem::file_size(path), size);  // the old file stands
    rows = 0;
    COIPImage read;
    COIPJpegImageRead reader;
    EXPECT_FALSE(reader.Read(path.c_str(), &read, pressAtRowFive));
    EXPECT_TRUE(reader.IsAborted());
    // Neither the aborted writes nor the finished one may leave a temporary file behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace jpeg_file_test

namespace jpeg_file_test {

// A thumbnail's JPEG decodes at libjpeg's smaller scales (as djpeg -scale
// decodes), and its reduced copy then has the size and, within a level or
// two where the scaled decode rounds otherwise, the pixels of the copy of
// the whole picture: for photographs with noise and smooth gradients, odd
// sizes, colour and grey, sides that allow 1/8, 1/4, 1/2 and no scale.
// Smooth pictures stay within one level; heavy noise, which the scaled
// decode averages before the reduction does, within two and on average
// within half a level.
TEST_F(JpegFileTest, ReducedDecodeGivesTheWholePicturesReducedCopy)
{
    struct Case {
        const char* name;
        std::string make;
        uint32_t side;
        // Longer side after the scaled decode, which libjpeg rounds up: 3203 / 8 = 400.4 gives
        // 401, and 1035 / 2 = 517.5 gives 518. In the scaled cases it stays at least four times
        // the wanted side, and half of it would not: 526 >= 4 x 128, but 263 is less.
        DWORD decodedLonger;
        // Largest difference allowed for one sample. It is 0 where the file is decoded at full
        // size, since both copies then start from the same pixels.
        int tolerance;
    };
    const Case cases[] = {
        {"noise 1/8", "-size 3203x2401 gradient:navy-gold -attenuate 0.4 +noise Gaussian", 100, 401, 2},
        {"noise 1/4", "-size 1603x1201 gradient:navy-gold -attenuate 0.4 +noise Gaussian", 100, 401, 2},
        {"smooth 1/4", "-size 1203x2101 gradient:red-blue -rotate 90", 128, 526, 1},
        {"grey 1/2", "-size 1035x389 gradient: -colorspace Gray", 128, 518, 1},
        {"no scale", "-size 300x200 plasma:fractal", 128, 300, 0},
        {"fits", "-size 90x60 gradient:green-white", 128, 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Path("picture.jpg");
        // A fixed seed: the same noise every run.
        ASSERT_EQ(RunCommand("convert -seed 7 " + c.make + " -quality 90 " + file).status, 0);
        COIPImage whole;
        ASSERT_TRUE(OIPOpenImageFile(&whole, file.c_str(), nullptr, nullptr));
        COIPImage decoded;
        SIZE fileSize{};
        // The size returned is that of the picture in the file, not of the smaller decoded one.
        ASSERT_TRUE(OIPOpenImageFileToReduce(&decoded, file.c_str(), c.side, &fileSize));
        EXPECT_EQ(fileSize.cx, LONG(whole.GetWidth()));
        EXPECT_EQ(fileSize.cy, LONG(whole.GetHeight()));
        EXPECT_EQ(std::max(decoded.GetWidth(), decoded.GetHeight()), c.decodedLonger);
        const std::unique_ptr<COIPImage> expected(OIPCreateReducedCopy(&whole, c.side));
        // The file's size is passed along because the decoded size cannot give it back: 401 x 8 is
        // 3208, not 3203. Working from the decoded size alone could shift the proportions of the
        // copy.
        const std::unique_ptr<COIPImage> reduced(
            OIPCreateReducedCopyOfFile(&decoded, DWORD(fileSize.cx), DWORD(fileSize.cy), c.side));
        ASSERT_TRUE(expected && reduced);
        ASSERT_EQ(reduced->GetWidth(), expected->GetWidth());
        ASSERT_EQ(reduced->GetHeight(), expected->GetHeight());
        int largest = 0;
        double total = 0;
        // Counts sample bytes only, leaving out any padding at the end of a row; it holds for 8
        // and 24 bits per pixel.
        const DWORD rowBytes = expected->GetWidth() * (expected->GetBitsPerPixel() / 8);
        for (DWORD y = 0; y < expected->GetHeight(); ++y)
            for (DWORD x = 0; x < rowBytes; ++x) {
                const int d = std::abs(int(reduced->GetBufferRow(y)[x]) - int(expected->GetBufferRow(y)[x]));
                largest = std::max(largest, d);
                total += d;
            }
        EXPECT_LE(largest, c.tolerance);
        // The mean is taken over samples, so each colour channel counts by itself. It catches a
        // small shift of the whole picture that the limit on single samples would let through.
        EXPECT_LE(total / (double(rowBytes) * expected->GetHeight()), 0.5);
    }
}

}  // namespace jpeg_file_test
