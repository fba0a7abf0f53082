// Stamps beside image files, read back by DCMTK, and the study/series/image
// accumulator the wrapper list groups with.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/stamp_images.h"
#include "dicom_adapters/study_series_accumulator.h"
#include "pixel_test_support.h"
#include "utility/last_error.h"

namespace {

using qm::test::Capture;

TEST(StampImages, OnlyADotInTheFileNameCounts)
{
    // Both kinds of slash end the folder part. In /db/1.2.3/IMAGE the dots belong to the folder,
    // so .STAMP is appended; in 4.5.DIC only the text after the last dot is replaced. An empty
    // path still yields .STAMP.
    const struct {
        const char* image;
        const char* stamp;
    } cases[] = {
        {"/db/1.2.3/4.5.DIC", "/db/1.2.3/4.5.STAMP"},
        {"/db/1.2.3/IMAGE", "/db/1.2.3/IMAGE.STAMP"},
        {"C:\\db\\1.2\\IMAGE", "C:\\db\\1.2\\IMAGE.STAMP"},
        {"/db/a.dcm", "/db/a.STAMP"},
        {"IMAGE", "IMAGE.STAMP"},
        {"", ".STAMP"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetStampImagePath(c.image), CString(c.stamp)) << c.image;
}

TEST(StampImages, AMissingStampIsMadeWrittenAndThenRead)
{
    QM_REQUIRE_PEER(qm::test::HavePydicom() && qm::test::HaveCommand("dcmdjpeg"), "python3-pydicom and dcmtk");
    qm::test::TempFolder folder;
    // The dotted folder and the renamed file without an extension repeat the awkward path case on
    // a real disk: the stamp must land at 1.2.3/IMAGE.STAMP, inside the folder.
    const std::string dir = folder.path().string() + "/1.2.3";
    std::filesystem::create_directories(dir);
    int status = 0;
    Capture(qm::test::Python() + " " + qm::test::DataFile("make_pixel_fixtures.py") + " " + dir, &status);
    ASSERT_EQ(status, 0);
    const std::string image = dir + "/IMAGE";
    std::filesystem::rename(dir + "/grey8.dcm", image);
    // Opened now because the image file is deleted further down, while its instance UID is still
    // needed for the last comparison.
    const Ko::Dicom::Dataset original{Ko::Path(image.c_str())};

    const Ko::Dicom::Dataset stamp = LoadStampImage(image.c_str(), TRUE, 4);
    ASSERT_NE(stamp.Get(), nullptr) << OSPLastError.GetString();
    const std::string stampFile = image + ".STAMP";
    ASSERT_TRUE(std::filesystem::exists(stampFile));
    // -M keeps very long values such as pixel data from being loaded, which leaves the dump short
    // enough to search and to print on failure.
    const std::string dump = Capture("dcmdump -M " + stampFile, &status);
    ASSERT_EQ(status, 0) << dump;
    EXPECT_NE(dump.find("=JPEGBaseline"), std::string::npos) << dump;
    EXPECT_NE(dump.find("(c000,000e) SL 1 "), std::string::npos) << dump;
    // The only value-less line may be the empty offset table of the fragments.
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("(no value available)") != std::string::npos) {
            EXPECT_NE(line.find("(fffe,e000) pi"), std::string::npos) << "an empty element stayed: " << line;
        }
    }
    EXPECT_NE(dump.find("(0028,0010) US 3 "), std::string::npos) << "the middle frame within the side:\n" << dump;
    // The stamp holds a single frame, so Number of Frames must be gone, although the source image
    // has 3 of them.
    EXPECT_EQ(dump.find("(0028,0008)"), std::string::npos);
    // Decoding with DCMTK shows that the fragments form a readable JPEG stream. Only the exit
    // status is checked, not the samples.
    Capture("dcmdjpeg " + stampFile + " " + folder.path().string() + "/decoded.dcm", &status);
    EXPECT_EQ(status, 0);
    // The image file itself is untouched.
    EXPECT_EQ(GetDicomString(Ko::Dicom::Dataset(Ko::Path(image.c_str())), 0x00280008), CString("3"));

    // A second call reads the file: it still works once the image is gone.
    std::filesystem::remove(image);
    const Ko::Dicom::Dataset again = LoadStampImage(image.c_str(), TRUE, 4);
    ASSERT_NE(again.Get(), nullptr);
    EXPECT_EQ(GetDicomString(again, 0x00080018), GetDicomString(original, 0x00080018));
}

TEST(StampImages, AStampThatCannotBeWrittenIsStillReturned)
{
    QM_REQUIRE_PEER(qm::test::HavePydicom(), "python3-pydicom");
    qm::test::TempFolder folder;
    const std::string dir = folder.path().string();
    int status = 0;
    Capture(qm::test::Python() + " " + qm::test::DataFile("make_pixel_fixtures.py") + " " + dir, &status);
    ASSERT_EQ(status, 0);
    // A folder where the stamp file should go makes the write fail.
    std::filesystem::create_directories(dir + "/grey8.STAMP/x");
    // The error text is shared state that outlives a call. Without clearing it, a message left by
    // earlier work could satisfy the check below.
    OSPLastError.Empty();
    const Ko::Dicom::Dataset stamp = LoadStampImage((dir + "/grey8.dcm").c_str(), TRUE, 4);
    EXPECT_NE(stamp.Get(), nullptr);
    // Find returning 0 means the message begins with this sentence; further detail may follow it.
    EXPECT_EQ(CString(OSPLastError).Find("The corresponding image file could not be saved. "), 0)
        << OSPLastError.GetString();
    EXPECT_EQ(LoadStampImage((dir + "/none.dcm").c_str(), FALSE, 4).Get(), nullptr);
    EXPECT_FALSE(SaveStampImage(Ko::Dicom::Dataset(nullptr), (dir + "/x.STAMP").c_str(), 4));
}

TEST(StudySeriesAccumulator, GroupsByUidIgnoringCaseAndKeepsTheFirstEntry)
{
    CKoDicomStudySeriesImageAccumulator accumulator;
    // The addresses serve as payloads: comparing them later tells which AddImage call supplied an
    // entry.
    int a = 0, b = 0, c = 0;
    accumulator.AddImage("1.2.A", "1.2.A.1", "i1", &a, 1, 2, "t");
    // Differs from the first call only in letter case, so it must add nothing, and its payload &b
    // and zero values must not replace &a, 1 and 2.
    accumulator.AddImage("1.2.a", "1.2.A.1", "I1", &b, 0, 0, nullptr);  // same study, series and image
    accumulator.AddImage("1.2.A", "1.2.A.2", "i1", &c, 0, 0, nullptr);  // same image in another series
    accumulator.AddImage("9", "9.1", "i9", &c, 0, 0, nullptr);
    ASSERT_EQ(accumulator.studies.GetSize(), 2);
    // Starts at -1 so that the 0 expected below can only have been written by FindStudy.
    INT_PTR position = -1;
    CKoDicomStudySeriesImageAccumulatorSTUDY* study = accumulator.FindStudy("1.2.A", &position);
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(position, 0);
    ASSERT_EQ(study->series.GetSize(), 2);
    ASSERT_EQ(study->series[0]->images.GetSize(), 1);
    EXPECT_EQ(study->series[0]->images[0]->payload, &a);
    EXPECT_EQ(study->series[0]->images[0]->value2, 2);
    // Image i1 exists under two series of one study. Reaching &c through the second series shows
    // that images are looked up per series, and that lookups ignore case as adding does.
    EXPECT_EQ(study->FindSeries("1.2.a.2")->FindImage("I1")->payload, &c);
    EXPECT_EQ(accumulator.FindStudy("9", &position), accumulator.studies[1]);
    EXPECT_EQ(position, 1);
    accumulator.RemoveAll();
    EXPECT_EQ(accumulator.FindStudy("9"), nullptr);
}

}  // namespace
