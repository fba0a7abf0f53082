// CONVERT over real files: a 12-bit CR written from the file layout, JPEG,
// BMP and TIFF sources made by ImageMagick, a text file; the results read by
// ImageMagick's identify and xmllint.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "import_export/image_conversion.h"
#include "import_export/install.h"
#include "import_export_test_support.h"
#include "shell/import_export_services.h"
#include "utility/last_error.h"

namespace qm::test::image_conversion_test {
namespace {

namespace fs = std::filesystem;
using qm::import_export::CopyOrConvertImageFile;

// Reads in binary so that two files can be compared byte for byte. A file that cannot be opened
// gives an empty string.
std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool HaveTool(const char* tool) { return RunCommand(std::string("command -v ") + tool + " >/dev/null") == ""; }

// Makes one source of each kind in a scratch folder before each test. The tests convert them and
// have other programs judge the results, so a mistake shared by the converter's reader and writer
// cannot hide.
class ImageConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"identify", "convert", "xmllint", "python3"}) {
            if (!HaveTool(tool)) {
                // On a build server a missing tool fails the test, because a skip there could go
                // unnoticed. Elsewhere it just skips.
                if (std::getenv("CI"))
                    FAIL() << tool << " is missing";
                GTEST_SKIP() << tool << " is missing";
            }
        }
        cr = folder / "cr12.dcm";
        Make("python3 " QM_TEST_DATA_DIR "/write_cr12.py " + cr.string() + " 800 600");
        jpeg = folder / "photo.jpg";
        Make("convert -size 320x200 gradient:red-blue -quality 95 " + jpeg.string());
        bmp = folder / "picture.bmp";
        // The fixed seed gives the same picture on each run, and the BMP3 prefix asks ImageMagick
        // for the version 3 header.
        Make("convert -size 300x200 -seed 7 plasma:fractal BMP3:" + bmp.string());
        tiff = folder / "picture.tif";
        Make("convert -size 120x90 gradient:white-black -depth 8 " + tiff.string());
        text = folder / "notes.txt";
        std::ofstream(text) << "just some words\n";
    }
    // The ASSERT leaves only Make, so SetUp goes on to the next source, but gtest does not start a
    // test body after a fatal failure in SetUp.
    void Make(const std::string& command)
    {
        int status = -1;
        const std::string output = RunCommand(command, &status);
        ASSERT_EQ(status, 0) << command << "\n" << output;
    }
    // "<width>x<height> <quality>" of a JPEG as identify reads it.
    std::string Identify(const fs::path& file)
    {
        int status = -1;
        // The format name comes first, as in "JPEG 512x384 75", so a target that is not a JPEG
        // fails the same comparison as a wrong size or quality.
        std::string output = RunCommand("identify -format '%m %wx%h %Q' " + file.string(), &status);
        return status == 0 ? output : "unreadable: " + output;
    }

public:
    TempFolder folder{"qm-convert"};
    // Public because the case tables below use &ImageConversionTest::cr. Each test is a derived
    // class, and C++ would not let it form that pointer to a protected member of its base.
    fs::path cr, jpeg, bmp, tiff, text;
};

TEST_F(ImageConversionTest, SourcesBecomeJpegs)
{
    struct Case {
        const char* name;
        fs::path ImageConversionTest::*source;
        int width, height, quality;
        std::string identified;
        bool xml;
    };
    // A quality of 0 or 150 ends up as 100, and a size of 0 by 0 keeps the source's size. A box
    // keeps the proportions: 800x600 into 512x512 scales by 0.64 to 512x384, and 320x200 into
    // 160x160 by 0.5 to 160x100.
    const Case cases[] = {
        {"CR, quality 0", &ImageConversionTest::cr, 0, 0, 0, "JPEG 800x600 100", true},
        {"CR, quality 150", &ImageConversionTest::cr, 0, 0, 150, "JPEG 800x600 100", true},
        {"CR, medium box", &ImageConversionTest::cr, 512, 512, 75, "JPEG 512x384 75", true},
        {"JPEG, quality 90", &ImageConversionTest::jpeg, 0, 0, 90, "JPEG 320x200 90", false},
        {"JPEG, boxed", &ImageConversionTest::jpeg, 160, 160, 100, "JPEG 160x100 100", false},
        {"BMP", &ImageConversionTest::bmp, 0, 0, 80, "JPEG 300x200 80", false},
        {"TIFF", &ImageConversionTest::tiff, 0, 0, 100, "JPEG 120x90 100", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for each case, so that no case can pass on the output of the one before.
        const fs::path target = folder / ("out" + std::to_string(++n) + ".jpg");
        ASSERT_TRUE(CopyOrConvertImageFile((this->*c.source).c_str(), target.c_str(), c.width, c.height, c.quality))
            << OSPLastError.GetString();
        EXPECT_EQ(Identify(target), c.identified);
        const fs::path xml = fs::path(target).replace_extension(".XML");
        // Only the DICOM source gets an XML file beside its JPEG; for the others its absence is
        // checked as well.
        EXPECT_EQ(fs::exists(xml), c.xml);
        if (c.xml) {
            int status = -1;
            const std::string output = RunCommand("xmllint --noout " + xml.string(), &status);
            EXPECT_EQ(status, 0) << output;
            EXPECT_NE(Contents(xml).find("Convert^Ramp"), std::string::npos);
        }
        EXPECT_NE(Contents(this->*c.source).size(), 0u);
    }
}

TEST_F(ImageConversionTest, JpegAtFullQualityWithoutSizeIsCopiedByteForByte)
{
    const fs::path target = folder / "copy.jpg";
    // The target already exists, so the copy has to replace it entirely.
    std::ofstream(target) << "an older file in the way";
    ASSERT_TRUE(CopyOrConvertImageFile(jpeg.c_str(), target.c_str(), 0, 0, 100)) << OSPLastError.GetString();
    EXPECT_EQ(Contents(target), Contents(jpeg));
    const fs::path reencoded = folder / "reencoded.jpg";
    ASSERT_TRUE(CopyOrConvertImageFile(jpeg.c_str(), reencoded.c_str(), 0, 0, 90));
    // The counterpart: at quality 90 the same source is encoded again, which shows that the equal
    // bytes above come from the special case and not from a lucky encoder.
    EXPECT_NE(Contents(reencoded), Contents(jpeg));
}

TEST_F(ImageConversionTest, UnknownSourceFailsAndLeavesNothing)
{
    const fs::path target = folder / "text.jpg";
    EXPECT_FALSE(CopyOrConvertImageFile(text.c_str(), target.c_str(), 0, 0, 100));
    // The failure has to come before a target is created. The missing source below must not leave
    // one either.
    EXPECT_STREQ(OSPLastError.GetString(), "An unknown source image format was detected.");
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(CopyOrConvertImageFile((folder / "missing.dcm").c_str(), target.c_str(), 0, 0, 100));
}

// A write that fails half way (the file size limit stands in for a full
// disk) must leave the old target whole and no scratch file behind.
TEST_F(ImageConversionTest, FailedWriteKeepsTheOldTarget)
{
    struct Case {
        const char* name;
        fs::path ImageConversionTest::*source;
        int quality;
    };
    // One case for each way a target gets written: encoded from a picture, copied unchanged, and
    // rendered from DICOM.
    const Case cases[] = {{"re-encoded", &ImageConversionTest::bmp, 90},
                          {"copied", &ImageConversionTest::jpeg, 100},
                          {"DICOM", &ImageConversionTest::cr, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = folder / "kept.jpg";
        const std::string old(200, 'o');
        { std::ofstream(target) << old; }
        // The limit applies to the whole process and lowers the hard limit too, which an ordinary
        // process cannot raise again. A child takes it, so the test program can go on writing
        // files.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            // Past 512 bytes a write fails with an error, since the signal that would otherwise
            // kill the child is ignored. The old target has 200 bytes, so a partly written new
            // file could not be mistaken for it.
            rlimit limit{512, 512};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // The child leaves through _exit, which runs no destructors: the scratch folder is
            // still there for the parent to inspect.
            const BOOL result = CopyOrConvertImageFile((this->*c.source).c_str(), target.c_str(), 0, 0, c.quality);
            ::_exit(result ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Code 3 means the conversion returned FALSE. Both a success, code 0, and a crash would
        // fail here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
        EXPECT_EQ(Contents(target), old);
        for (const auto& entry : fs::directory_iterator(folder.path()))
            EXPECT_EQ(entry.path().filename().string().find(".~convert"), std::string::npos) << entry.path();
    }
}

TEST_F(ImageConversionTest, TheShellSeamConvertsOnceInstalled)
{
    qm::import_export::InstallImportExport();
    const fs::path target = folder / "seam.jpg";
    // The global function reaches the converter through the installed services, which are taken
    // out again at the end because they are shared by the whole program.
    EXPECT_TRUE(::ConvertImageFile(bmp.c_str(), target.c_str(), 0, 0, 100)) << OSPLastError.GetString();
    EXPECT_EQ(Identify(target), "JPEG 300x200 100");
    InstallImportExportServices(nullptr);
}

}  // namespace
}  // namespace qm::test::image_conversion_test
