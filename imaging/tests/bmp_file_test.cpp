/*
 * Checks the BMP reader and writer against ImageMagick, against files made by a Python script and
 * against a valid file with single fields altered. The fixture gives each test a temporary folder
 * and answers the reader's message boxes itself, recording their text. Refusals are checked
 * through the return value together with the text left in OSPLastError. The last test presses Esc
 * from inside the progress callback to stop a write and a read midway.
 */
#include "imaging/bmp_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "imaging/image.h"
#include "peer_tools.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/message_box.h"
#include "platform/ui/win_messages.h"
#include "test_images.h"
#include "testsupport/isolated_folders.h"
#include "utility/last_error.h"

namespace bmp_file_test {

using namespace oip_test;

// Message boxes are answered with `answer`, No unless a test changes it, so an unexpected question
// is declined and stays visible in `questions`.
class BmpFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // The hook captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            questions.push_back(request.text);
            return answer;
        });
        // Called for its effect, the result being dropped: on Windows, reading a key clears its
        // mark of having been pressed since the last call, so an Esc left by an earlier test does
        // not stop this one.
        GetAsyncKeyState(static_cast<int>(VK_ESCAPE));
    }
    void TearDown() override { qm::platform::ui::SetMessageBoxHook(nullptr); }
    std::string Path(const char* name) const { return (folder.path() / name).string(); }
    std::string Convert(const std::string& arguments)
    {
        return RunCommand("convert " + arguments).output;
    }
    // Our reading equals ImageMagick's reading of the same file.
    void ExpectReadsAsImageMagick(const std::string& path, DWORD bits)
    {
        COIPImage image;
        COIPBmpImageRead reader;
        // A failed ASSERT leaves only this helper; the calling test goes on with its next file.
        ASSERT_TRUE(reader.Read(path.c_str(), &image, nullptr)) << OSPLastError.GetString();
        EXPECT_TRUE(reader.IsDone());
        EXPECT_EQ(image.GetBitsPerPixel(), bits);
        EXPECT_EQ(image.GetFileKind(), 1);
        EXPECT_EQ(image.GetName(), CString(path.c_str()));
        EXPECT_EQ(image.GetFileSize(), std::filesystem::file_size(path));
        Rgb reference;
        // Both sides are compared as 8-bit colours, so palette and 1-bit files go through the same
        // check as 24-bit ones.
        ASSERT_TRUE(ParseNetpbm(Convert(path + " -depth 8 ppm:-"), reference));
        const Rgb ours = ColoursOf(image);
        EXPECT_EQ(ours.width, reference.width);
        EXPECT_EQ(ours.height, reference.height);
        EXPECT_TRUE(ours.samples == reference.samples) << path;
    }

    qm::test::TempFolder folder{"qm-bmp"};
    std::vector<std::string> questions;
    int answer = IDNO;
};

TEST_F(BmpFileTest, ImageMagickFilesReadToItsPixels)
{
    QM_REQUIRE_PEER(HaveProgram("convert"), "ImageMagick (convert)");
    const std::string source = Path("source.ppm");
    WritePpm(source, 37, 23, 5);
    // The bmp3 prefix asks for the classic 40-byte header, which is read without a question; the
    // plain bmp prefix further down gives the longer one.
    Convert(source + " bmp3:" + Path("c24.bmp"));
    Convert(source + " -colors 200 -type Palette -compress None bmp3:" + Path("c8.bmp"));
    Convert(source + " -monochrome bmp3:" + Path("c1.bmp"));
    Convert(source + " -colors 100 -type Palette -compress RLE bmp3:" + Path("crle.bmp"));
    ExpectReadsAsImageMagick(Path("c24.bmp"), 24);
    ExpectReadsAsImageMagick(Path("c8.bmp"), 8);
    ExpectReadsAsImageMagick(Path("c1.bmp"), 1);
    ExpectReadsAsImageMagick(Path("crle.bmp"), 8);
    EXPECT_TRUE(questions.empty());

    // Sixteen colours come as 4 bits: refused.
    Convert(source + " -colors 16 -type Palette bmp3:" + Path("c4.bmp"));
    COIPImage image;
    COIPBmpImageRead reader;
    EXPECT_FALSE(reader.Read(Path("c4.bmp").c_str(), &image, nullptr));
    EXPECT_EQ(OSPLastError, CString("Unsupported number of colors (16)"));

    // The longer header of bmp: asks first; No refuses, Yes reads.
    Convert(source + " bmp:" + Path("v5.bmp"));
    EXPECT_FALSE(reader.Read(Path("v5.bmp").c_str(), &image, nullptr));
    EXPECT_EQ(OSPLastError, CString("Unsupported BMP version"));
    // Fatal, because questions[0] is read next.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("non-standard sized header"), std::string::npos);
    answer = IDYES;
    ExpectReadsAsImageMagick(Path("v5.bmp"), 24);
}

TEST_F(BmpFileTest, OurFilesPassIdentifyAndCompareWithoutDifferences)
{
    QM_REQUIRE_PEER(HaveProgram("convert") && HaveProgram("identify") && HaveProgram("compare"), "ImageMagick");
    for (DWORD bits : {1u, 8u, 24u}) {
        // A width of 41 makes row padding matter at each depth: rows of 6, 41 and 123 bytes are
        // padded to 8, 44 and 124.
        auto image = NoiseImage(41, 17, bits, bits);
        // The two values differ so that swapped axes would show when the file is read back.
        image->SetResolution(300, 200);
        const std::string path = Path(("ours" + std::to_string(bits) + ".bmp").c_str());
        COIPBmpImageWrite writer;
        ASSERT_TRUE(writer.Write(path.c_str(), image.get(), nullptr)) << OSPLastError.GetString();
        EXPECT_EQ(image->GetFileSize(), std::filesystem::file_size(path));
        // 14 + 40 header bytes make 54; a palette adds 4 bytes per entry, 256 × 4 for 1078 and 2 ×
        // 4 for 62.
        EXPECT_EQ(writer.GetFileHeader().bfOffBits, bits == 24 ? 54u : (bits == 8 ? 1078u : 62u));
        EXPECT_EQ(RunCommand("identify " + path).status, 0) << path;

        // The same pixels as a PPM of ours, compared by ImageMagick.
        const Rgb colours = ColoursOf(*image);
        const std::string reference = path + ".ppm";
        {
            // The enclosing block closes the stream, so the file is complete on disk before
            // compare opens it.
            std::ofstream out(reference, std::ios::binary);
            out << "P6\n" << colours.width << " " << colours.height << "\n255\n";
            for (unsigned v : colours.samples)
                out.put(static_cast<char>(v));
        }
        const CommandResult differences = RunCommand("compare -metric AE " + path + " " + reference + " null:", true);
        // AE is the number of differing pixels. A count above zero starts with another digit, so
        // the first character is enough.
        EXPECT_EQ(differences.output.substr(0, 1), "0") << path << ": " << differences.output;

        COIPImage back;
        COIPBmpImageRead reader;
        ASSERT_TRUE(reader.Read(path.c_str(), &back, nullptr));
        EXPECT_TRUE(SamePicture(back, *image));
        EXPECT_EQ(back.GetXResolution(), 300);
        EXPECT_EQ(back.GetYResolution(), 200);
    }
}

TEST_F(BmpFileTest, HandMadeFilesTopDownCutShortAndRunLengthEnds)
{
    QM_REQUIRE_PEER(HaveProgram("python3"), "python3");
    const std::string script = std::string(QM_TEST_DATA_DIR) + "/make_bmp.py";
    for (const char* kind : {"topdown24", "cut8", "cutrle", "eobrle", "deltarle"})
        ASSERT_EQ(RunCommand("/usr/bin/python3 " + script + " " + kind + " " + Path(kind) + ".bmp").status, 0) << kind;

    COIPImage image;
    COIPBmpImageRead reader;
    // BMP rows normally run from the bottom up, and a negative height marks them as top first. The
    // pixels below pin the row order and the channel order.
    ASSERT_TRUE(reader.Read((Path("topdown24") + ".bmp").c_str(), &image, nullptr));
    RGBQUAD colour{};
    image.GetPixelColor(0, 0, &colour);
    EXPECT_EQ(colour.rgbRed, 255);
    image.GetPixelColor(2, 0, &colour);
    EXPECT_EQ(colour.rgbBlue, 255);
    image.GetPixelColor(1, 1, &colour);
    EXPECT_EQ(colour.rgbGreen, 255);

    ASSERT_TRUE(reader.Read((Path("eobrle") + ".bmp").c_str(), &image, nullptr));
    BYTE index = 0;
    image.GetPixelIndex(3, 2, &index);  // bottom row
    EXPECT_EQ(index, 7);
    // index still holds 7, so the 0 expected here has to come from this call.
    image.GetPixelIndex(0, 0, &index);  // rows after the end of the bitmap are zeros
    EXPECT_EQ(index, 0);

    // Files that end early fail, naming the file, instead of keeping stale rows.
    for (const char* kind : {"cut8", "cutrle"}) {
        const std::string path = Path(kind) + ".bmp";
        EXPECT_FALSE(reader.Read(path.c_str(), &image, nullptr)) << kind;
        EXPECT_EQ(OSPLastError, CString(("Unable to read the image from the file '" + path + "'").c_str()));
    }
    // The delta escape of run-length coding, which skips ahead over pixels, is refused.
    EXPECT_FALSE(reader.Read((Path("deltarle") + ".bmp").c_str(), &image, nullptr));
    EXPECT_EQ(OSPLastError, CString("Unsupported escape sequence 1,1"));
}

TEST_F(BmpFileTest, HeaderChecksAndTheirMessages)
{
    COIPImage image;
    COIPBmpImageRead reader;
    // The message names the pointer and not the file, so the image is checked before the file is
    // opened.
    EXPECT_FALSE(reader.Read("x", nullptr, nullptr));
    EXPECT_EQ(OSPLastError, CString("NULL image pointer specified"));
    const std::string missing = Path("missing.bmp");
    EXPECT_FALSE(reader.Read(missing.c_str(), &image, nullptr));
    EXPECT_EQ(OSPLastError, CString(("Unable to open BMP file '" + missing + "'").c_str()));
    EXPECT_FALSE(OIPIsBmpFile(missing.c_str()));

    auto written = NoiseImage(5, 4, 8);
    const std::string path = Path("base.bmp");
    ASSERT_TRUE(COIPBmpImageWrite().Write(path.c_str(), written.get(), nullptr));
    EXPECT_TRUE(OIPIsBmpFile(path.c_str()));
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Overwrites bytes in place, so the length and the other fields stay valid and one check fails
    // at a time. Replacements with zero bytes need an explicit length, as a plain literal would
    // end at the first zero. The temporary stream closes at the end of its statement, before the
    // file is read.
    const auto variant = [&](const char* name, size_t offset, std::string replacement) {
        std::string copy = bytes;
        copy.replace(offset, replacement.size(), replacement);
        const std::string file = Path(name);
        std::ofstream(file, std::ios::binary) << copy;
        return file;
    };
    const auto expectRefused = [&](const std::string& file, const char* message) {
        EXPECT_FALSE(reader.Read(file.c_str(), &image, nullptr)) << file;
        EXPECT_EQ(OSPLastError, CString(message)) << file;
    };
    // The bytes 58 4d read as a little-endian word give 4d58.
    expectRefused(variant("magic.bmp", 0, "XM"), "Invalid BMP file identifier (4d58)!");
    expectRefused(variant("planes.bmp", 26, std::string("\x02\x00", 2)), "Unsupported number of bit planes (2)");
    expectRefused(variant("rle4.bmp", 30, std::string("\x02\x00\x00\x00", 4)), "Unsupported compression");
    // 01 01 00 00 is 257 in little-endian order, one more than an 8-bit palette can hold.
    expectRefused(variant("colours.bmp", 46, std::string("\x01\x01\x00\x00", 4)), "Unsupported number of colors (257)");
    expectRefused(variant("huge.bmp", 18, std::string("\xFF\xFF\xFF\x7F", 4)).c_str(),
                  "Invalid image dimensions (2147483647x4)");
    const std::string shortFile = Path("short.bmp");
    // 30 bytes hold the 14-byte file header and only 16 of the 40 bytes of the image header.
    std::ofstream(shortFile, std::ios::binary) << bytes.substr(0, 30);
    expectRefused(shortFile, ("Unable to read the image header in file '" + shortFile + "'").c_str());
    const std::string cutTable = Path("table.bmp");
    // Ten whole palette entries, 0 to 9, and half of entry 10.
    std::ofstream(cutTable, std::ios::binary) << bytes.substr(0, 54 + 4 * 10 + 2);
    expectRefused(cutTable, ("Unable to read past color 10 in file '" + cutTable + "'").c_str());
}

TEST_F(BmpFileTest, EscStopsReadingAndWritingAndRemovesThePartlyWrittenFile)
{
    auto image = NoiseImage(30, 40, 24);
    const std::string path = Path("esc.bmp");
    // Static because the callback is a plain function pointer: a lambda converts to one only if it
    // captures nothing. It is reset before each use.
    static int rows;
    rows = 0;
    const OSPPositionCallback pressAtRowThree = [](double) -> int32_t {
        if (++rows == 3)
            qm::platform::ui::LatchEscapePress();
        return 0;
    };
    COIPBmpImageWrite writer;
    EXPECT_FALSE(writer.Write(path.c_str(), image.get(), pressAtRowThree));
    EXPECT_TRUE(writer.IsAborted());
    EXPECT_EQ(OSPLastError, CString("User abort"));
    EXPECT_FALSE(std::filesystem::exists(path));

    // The same writer must work again after an abort.
    ASSERT_TRUE(writer.Write(path.c_str(), image.get(), nullptr));
    rows = 0;
    COIPImage read;
    COIPBmpImageRead reader;
    EXPECT_FALSE(reader.Read(path.c_str(), &read, pressAtRowThree));
    EXPECT_TRUE(reader.IsAborted());
    // Esc is noticed before the next report, so the callback is not called a fourth time.
    EXPECT_EQ(rows, 3);
    Reported().clear();
    ASSERT_TRUE(reader.Read(path.c_str(), &read, Record));  // a fresh read starts clear
    EXPECT_EQ(Reported().size(), 40u);
    // Rows are reported from 0, one call each, so the last of 40 gives 39 / 40 and not 1.
    EXPECT_DOUBLE_EQ(Reported().back(), 39.0 / 40);
}

}  // namespace bmp_file_test
