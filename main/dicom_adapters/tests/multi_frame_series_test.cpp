// Multi-frame splits and CT volumes against pydicom: the frame files' UIDs,
// numbers and positions, and volumes whose frames pydicom reads in rising z
// equal to the slices; short, gapped and mixed series refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/multi_frame_series.h"
#include "pixel_test_support.h"
#include "utility/last_error.h"

namespace {

using qm::test::Capture;

// Fixture for tests on real DICOM files. Make has the Python script write a numbered series into
// the temporary folder, AddSlices loads those files into a wrapper list, and Script also serves to
// read results back through pydicom, so expected values do not rest on the code under test alone.
class CtFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // pydicom stands behind the ct_series.py calls, while dcmcjpls is needed only for the
        // JPEG-LS copies in the twenty-slice test.
        QM_REQUIRE_PEER(qm::test::HavePydicom() && qm::test::HaveCommand("dcmcjpls"), "python3-pydicom and dcmtk");
    }
    std::string Dir() const { return m_folder.path().string(); }
    // The exit status is optional. Where a caller leaves it out, as the split listing does, a
    // failing script shows up only as a mismatch in the returned text.
    std::string Script(const std::string& arguments, int* status = nullptr) const
    {
        return Capture(qm::test::Python() + " " + qm::test::DataFile("ct_series.py") + " " + arguments, status);
    }
    // `first` is the instance number of the first slice, and `odd` picks one slice that gets
    // different Rows; the default -1 picks none. Series made in one test share the folder, so each
    // needs its own prefix.
    void Make(const char* prefix, int count, int first, int odd = -1)
    {
        int status = 0;
        Script("make " + Dir() + " " + prefix + " " + std::to_string(count) + " " + std::to_string(first) + " " +
                   std::to_string(odd),
               &status);
        ASSERT_EQ(status, 0);
    }
    void AddSlices(CKoDicomImageWrapperList& list, const char* prefix, int count)
    {
        // File names count from 00 whatever instance number the series starts with: with prefix
        // "n" and 20 slices the names run from n00.dcm to n19.dcm.
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "/%s%02d.dcm", prefix, i);
            ASSERT_NE(list.AddFromFile((Dir() + name).c_str()), nullptr) << OSPLastError.GetString();
        }
    }

    // GoogleTest builds a new fixture object for each test, so files made by one test are not seen
    // by the next.
    qm::test::TempFolder m_folder;
};

TEST_F(CtFiles, AThreeFrameFileSplitsIntoNumberedFilesWithSteppedPositions)
{
    const std::string source = Dir() + "/three.dcm";
    int status = 0;
    Script("threeframes " + source, &status);
    ASSERT_EQ(status, 0);
    const Ko::Dicom::Dataset dataset{Ko::Path(source.c_str())};
    const std::string uid = GetDicomString(dataset, 0x00080018).GetString();
    // The flag sets the direction in which z steps from frame to frame. Each direction writes to
    // its own folder, so the listing below finds three files and not six.
    for (BOOL increase : {FALSE, TRUE}) {
        SCOPED_TRACE(increase);
        const std::string folder = Dir() + (increase ? "/up" : "/down");
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(SplitMultiFrameDataset(dataset, folder.c_str(), "IMG", "DCM", nullptr, increase, 0))
            << OSPLastError.GetString();
        // Frame 1 keeps the position of the source, 10.0, in both directions. The step is 2,
        // giving 12.0 and 14.0 upwards, or 8.0 and 6.0 downwards.
        const char* z[] = {"10.0", increase ? "12.0" : "8.0", increase ? "14.0" : "6.0"};
        std::string expected;
        // Each expected line holds the file name, two UIDs extended by the frame number, the
        // instance number and z. Frame 2 going up reads "IMG0002.DCM", the UID with ".2" twice,
        // "2" and "12.0".
        for (int i = 1; i <= 3; ++i)
            expected += "IMG000" + std::to_string(i) + ".DCM " + uid + "." + std::to_string(i) + " " + uid + "." +
                        std::to_string(i) + " " + std::to_string(i) + " " + z[i - 1] + "\n";
        EXPECT_EQ(Script("split " + folder), expected);
    }
    CKoDicomDatasetArray frames;
    // The array form returns the number of frames and needs no folder. With FALSE, the third frame
    // lies at 10 - 2 - 2 = 6.
    EXPECT_EQ(SplitMultiFrameDatasetToArray(dataset, frames, nullptr, FALSE, 0), 3);
    EXPECT_EQ(GetDicomString(frames[2], 0x00201041), CString("6"));
    // One frame is not enough; nothing at all is invalid.
    EXPECT_EQ(SplitMultiFrameDatasetToArray(frames[0], frames, nullptr, FALSE, 0), 0);
    EXPECT_STREQ(OSPLastError, "The DICOM object did not have enough images.");
    EXPECT_FALSE(SplitMultiFrameDataset(Ko::Dicom::Dataset(nullptr), Dir().c_str(), "X", "", nullptr, FALSE, 0));
    // The error text is shared by all calls, so it has to be compared before another call replaces
    // it.
    EXPECT_STREQ(OSPLastError, "An invalid image was specified.");
}

// Assembles two 20-slice sets in one call, one plain and one JPEG-LS, then has pydicom compare
// each volume with the slices it came from.
TEST_F(CtFiles, TwentySlicesBecomeOneVolumeInRisingZ)
{
    Make("n", 20, 1);
    // The same series, lossless JPEG-LS: another study so both are assembled.
    int status = 0;
    for (int i = 0; i < 20; ++i) {
        char from[32], to[32];
        std::snprintf(from, sizeof(from), "/n%02d.dcm", i);
        std::snprintf(to, sizeof(to), "/j%02d.dcm", i);
        Capture("dcmcjpls " + Dir() + from + " " + Dir() + to, &status);
        ASSERT_EQ(status, 0);
    }
    CKoDicomImageWrapperList list;
    AddSlices(list, "n", 20);
    AddSlices(list, "j", 20);
    // AddSlices appends, so indexes 20 to 39 are the JPEG-LS slices. Nothing here changes their
    // series UID; the Study Instance UID is what tells the two sets apart.
    for (INT_PTR i = 20; i < 40; ++i)
        SetDicomString(*list[i], 0x0020000D, "1.2.826.0.1.3680043.2.1143.71", TRUE);
    EXPECT_TRUE(HasSingleFrameCT(list));
    // The return value 1 means success, not the number of volumes. The 40 single slices are
    // replaced in the list by the two volumes.
    ASSERT_EQ(LoadCTSeries(list, nullptr), 1) << OSPLastError.GetString();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_FALSE(HasSingleFrameCT(list));
    for (INT_PTR v = 0; v < 2; ++v) {
        SCOPED_TRACE(v);
        CKoDicomImageWrapper* volume = list[v];
        EXPECT_EQ(GetDicomString(*volume, 0x00280008), CString("20"));
        // The first frame's slice (highest instance number: lowest z) with ".1.1".
        EXPECT_EQ(GetDicomString(*volume, 0x00080018), CString("1.2.826.0.1.3680043.2.1143.70.120.1.1"));
        // The referenced UID is that of the source slice itself, without the ".1.1" that makes the
        // volume's own UID distinct.
        EXPECT_EQ(GetDicomString(*volume, 0x00081155), CString("1.2.826.0.1.3680043.2.1143.70.120"));
        const std::string file = Dir() + "/volume" + std::to_string(v) + ".dcm";
        ASSERT_TRUE(volume->SaveAs(file.c_str()));
        // Volumes come out in the order their series entered the list, so volume 0 is compared
        // with the n files and volume 1 with the j files.
        const std::string check = Script("volume " + file + " " + Dir() + (v == 0 ? " n" : " j"), &status);
        EXPECT_EQ(status, 0) << check;
        EXPECT_EQ(check, "frames=20\n");
    }
}

TEST_F(CtFiles, ShortGappedAndMixedSeriesAreRemovedWithTheirReasons)
{
    struct Case {
        const char* name;
        int count, first, odd;
        const char* message;
    };
    // Nine slices fall short of the minimum, while twelve get past it and reach the Rows
    // comparison. In "mixed" the odd slice 4 is reported as slice 8, since the volume is ordered
    // from the highest instance number down and not in file order.
    const Case cases[] = {
        {"short", 9, 1, -1,
         "Single-frame CT image error.  We only found 9 frames for CT(1.2.826.0.1.3680043.2.1143.70, "
         "1.2.826.0.1.3680043.2.1143.70.1) which is not enough frames for a CT.  These single-frame CT images have "
         "been removed."},
        {"late", 20, 2, -1,
         "Single-frame CT image error.  The CT series does not appear to contain the first frame.  It starts on "
         "instance number '2'.  The single-frame CT images for CT(1.2.826.0.1.3680043.2.1143.70, "
         "1.2.826.0.1.3680043.2.1143.70.1) have been removed."},
        {"mixed", 12, 1, 4,
         "Single-frame CT image error.  Slice 8 differs from the first slice in Rows ('8' instead of '6').  The "
         "single-frame CT images for CT(1.2.826.0.1.3680043.2.1143.70, 1.2.826.0.1.3680043.2.1143.70.1) have been "
         "removed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.name, c.count, c.first, c.odd);
        CKoDicomImageWrapperList list;
        AddSlices(list, c.name, c.count);
        // A refusal returns -1 and also takes the slices out of the list, so the caller is left
        // with no part of the series.
        EXPECT_EQ(LoadCTSeries(list, nullptr), -1);
        EXPECT_STREQ(OSPLastError, c.message);
        EXPECT_EQ(list.GetCount(), 0);
    }
    // A gap inside the numbers.
    Make("gap", 12, 1);
    CKoDicomImageWrapperList list;
    AddSlices(list, "gap", 12);
    // Index 5 held instance number 6. Moving it to 30 leaves 1 to 5, 7 to 12 and 30, so the first
    // number is present and the count is sufficient, but the run is broken.
    SetDicomString(*list[5], 0x00200013, "30", TRUE);
    EXPECT_EQ(LoadCTSeries(list, nullptr), -1);
    // A Find result of 0 means the message begins with this text; the UIDs that follow it are not
    // compared.
    EXPECT_EQ(CString(OSPLastError).Find("Single-frame CT image error.  .  The single-frame CT images"), 0)
        << OSPLastError.GetString();
    CKoDicomImageWrapperList empty;
    // An empty list has nothing to assemble and nothing to refuse, hence 0 instead of 1 or -1.
    EXPECT_EQ(LoadCTSeries(empty, nullptr), 0);
}

TEST(MultiFrameSeries, SortsSpacingAndSequences)
{
    CKoDicomDatasetArray datasets;
    for (const char* number : {"3", "1", "2"}) {
        Ko::Dicom::Dataset d;
        SetDicomString(d, 0x00200013, number, TRUE);
        SetDicomString(d, 0x00180050, "1.5", TRUE);
        datasets.Add(d);
    }
    // The check looks at the array order, so 3, 1, 2 fails although no number is missing. The
    // ascending sort below makes it pass.
    EXPECT_FALSE(CheckInstanceSequence(datasets));
    SortDatasetsByInstanceNumber(datasets, FALSE);
    EXPECT_TRUE(CheckInstanceSequence(datasets));
    EXPECT_DOUBLE_EQ(GetSliceSpacing(datasets), 1.5);  // no positions: the thickness
    SetDicomStringList(datasets[0], 0x00200032, "0\\0\\5", TRUE, "\\");
    SetDicomStringList(datasets[1], 0x00200032, "0\\0\\2", TRUE, "\\");
    // Positions take precedence over the thickness, and the result keeps its sign: second z minus
    // first z, 2 - 5 = -3.
    EXPECT_DOUBLE_EQ(GetSliceSpacing(datasets), -3);
    SortDatasetsByInstanceNumber(datasets, TRUE);
    EXPECT_EQ(GetDicomString(datasets[0], 0x00200013), CString("3"));
    ReverseDatasetArray(datasets);
    EXPECT_EQ(GetDicomString(datasets[0], 0x00200013), CString("1"));
    Ko::Dicom::Dataset target(nullptr);
    // The datasets carry numbers, thickness and some positions but no pixel data, and the target
    // is a null dataset; the merge reports FALSE.
    EXPECT_FALSE(MergeDatasetsToMultiFrame(datasets, target, nullptr));
}

}  // namespace
