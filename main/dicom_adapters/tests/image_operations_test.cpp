// Image operations on datasets, checked against numpy's turns and flips of
// the pixels pydicom reads, and against DCMTK's decoder for the stamps.
#include <gtest/gtest.h>

#include <string>

#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/image_operations.h"
#include "dicom_adapters/pixel_holders.h"
#include "pixel_test_support.h"
#include "utility/last_error.h"

namespace {

using Ko::Dicom::Dataset;
using qm::test::Capture;

// The fixture files are made anew for each test in a folder of its own, so a test may write next
// to them without disturbing another.
class OperationFixtures : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(qm::test::HavePydicom() && qm::test::HaveCommand("dcmdjpeg"), "python3-pydicom and dcmtk");
        int status = 0;
        Capture(qm::test::Python() + " " + qm::test::DataFile("make_pixel_fixtures.py") + " " + Dir(), &status);
        // A fatal failure in SetUp keeps the test body from running, so no test loads fixtures
        // that were not made.
        ASSERT_EQ(status, 0);
    }
    std::string Dir() const { return m_folder.path().string(); }
    std::string Path(const char* name) const { return Dir() + "/" + name; }
    Dataset Load(const char* name) const { return Dataset(Ko::Path(Path(name).c_str())); }
    // The largest difference to numpy's form of the operation, or a text
    // that tells why there is none.
    std::string Compare(const char* original, const Dataset& operated, const char* operation) const
    {
        // The same file is overwritten by each comparison, so results have to be compared one
        // after the other.
        const std::string file = Path("operated.dcm");
        if (!qm::test::WriteDataset(operated, file))
            return "not written";
        // The script's output is compared as text: "shape ok 0" means equal dimensions and no
        // difference in any pixel. A failed write yields a different text and so fails the same
        // check.
        return Capture(qm::test::Python() + " " + qm::test::DataFile("compare_operation.py") + " " + Path(original) +
                       " " + file + " " + operation);
    }

    qm::test::TempFolder m_folder;
};

// One operation with the name of its counterpart in numpy; "none" compares with the untouched
// original.
struct OperationCase {
    const char* name;
    BOOL (*operation)(const Dataset&);
    const char* numpyName;
};

// These two wrappers fix the angle so that RotateDatasetImage fits the plain function pointer of
// OperationCase. 90.7 degrees has to act as a quarter turn, and 45 degrees has to succeed without
// changing anything.
BOOL Rotate90Point7(const Dataset& d) { return RotateDatasetImage(d, 90.7); }
BOOL Rotate45(const Dataset& d) { return RotateDatasetImage(d, 45); }

TEST_F(OperationFixtures, TurnsAndFlipsOfThreeFramesEqualNumpys)
{
    const OperationCase cases[] = {
        {"rot90", RotateDatasetImage90, "rot90"},       {"rot180", RotateDatasetImage180, "rot180"},
        {"rot270", RotateDatasetImage270, "rot270"},    {"flipv", FlipDatasetImageVertical, "flipv"},
        {"fliph", FlipDatasetImageHorizontal, "fliph"}, {"rot90.7", Rotate90Point7, "rot90"},
        {"rot45", Rotate45, "none"},
    };
    for (const char* fixture : {"grey8.dcm", "rgb.dcm", "grey12.dcm"})
        for (const OperationCase& c : cases) {
            SCOPED_TRACE(std::string(fixture) + " " + c.name);
            // The fixture is loaded anew for each operation, so turns and flips do not add up.
            const Dataset d = Load(fixture);
            ASSERT_TRUE(c.operation(d)) << OSPLastError.GetString();
            // A turn has to reach all three frames without adding or losing one.
            EXPECT_EQ(GetDatasetFrameCount(d), 3u);
            EXPECT_EQ(Compare(fixture, d, c.numpyName), "shape ok 0\n");
        }
}

TEST_F(OperationFixtures, TurnsOfEncapsulatedFramesKeepTheirSyntax)
{
    int status = 0;
    // dcmcjpeg encodes losslessly by default, so the way through encoding, turning, encoding again
    // and decoding must still end with a difference of 0.
    Capture("dcmcjpeg " + Path("grey12.dcm") + " " + Path("grey12j.dcm"), &status);
    ASSERT_EQ(status, 0);
    const Dataset d = Load("grey12j.dcm");
    ASSERT_TRUE(RotateDatasetImage90(d)) << OSPLastError.GetString();
    EXPECT_EQ(GetDatasetCompressionKind(d), CompressionLosslessJpeg);
    const std::string turned = Path("turned.dcm");
    ASSERT_TRUE(qm::test::WriteDataset(d, turned));
    // DCMTK decodes the turned file, so the check does not lean on the decoder under test. The
    // comparison then runs against the native original, not the JPEG version.
    Capture("dcmdjpeg " + turned + " " + Path("turned-native.dcm"), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Capture(qm::test::Python() + " " + qm::test::DataFile("compare_operation.py") + " " +
                      Path("grey12.dcm") + " " + Path("turned-native.dcm") + " rot90"),
              "shape ok 0\n");
}

TEST_F(OperationFixtures, ColourInversionAndGreyPresentationToggle)
{
    const Dataset colour = Load("rgb.dcm");
    ASSERT_TRUE(InvertDatasetImage(colour)) << OSPLastError.GetString();
    const std::string result = Compare("rgb.dcm", colour, "invert");
    // Inverted colour pixels may be off by one step from numpy's result.
    EXPECT_TRUE(result == "shape ok 0\n" || result == "shape ok 1\n") << result;
    // Colour is inverted in the pixels, so no presentation LUT shape may be written as well; a
    // viewer that honours it would invert the image a second time.
    EXPECT_FALSE(colour.Contains(0x20500020));

    const Dataset grey = Load("grey8.dcm");
    ASSERT_TRUE(InvertDatasetImage(grey));
    // Grey is inverted by this element alone, which is why the pixels still equal the original.
    EXPECT_EQ(GetDicomString(grey, 0x20500020), "INVERSE");
    EXPECT_EQ(Compare("grey8.dcm", grey, "none"), "shape ok 0\n");  // pixels untouched
    // The toggle reads its own marker without regard to case: "inverse" counts as inverted and
    // goes back to "IDENTITY".
    SetDicomString(grey, 0x20500020, "inverse", TRUE);
    ASSERT_TRUE(InvertDatasetImage(grey));
    EXPECT_EQ(GetDicomString(grey, 0x20500020), "IDENTITY");
}

TEST_F(OperationFixtures, DeepGreyStampUnderLossyJpegIsEightBitBaseline)
{
    const Dataset d = Load("grey12.dcm");
    // The middle frame of three is frame 1; 7 x 5 into 4 x 4 gives 4 x 3.
    ASSERT_TRUE(ReduceDatasetToStamp(d, 4, 4, FALSE, CompressionLossyJpeg, 0)) << OSPLastError.GetString();
    EXPECT_EQ(GetDatasetFrameCount(d), 1u);
    // This transfer syntax is baseline JPEG, which holds 8 bits per sample, so the 12-bit pixels
    // have to be reduced before encoding.
    EXPECT_TRUE(DatasetHasTransferSyntax(d, "1.2.840.10008.1.2.4.50"));
    // The width sets the scale: 5 * 4 / 7 = 2.86, rounded to 3 rows.
    EXPECT_EQ(GetDatasetImageSizePair(d), std::make_pair(4u, 3u));
    const std::string stamp = Path("stamp.dcm");
    ASSERT_TRUE(qm::test::WriteDataset(d, stamp));
    int status = 0;
    const std::string log = Capture("dcmdjpeg " + stamp + " " + Path("stamp-native.dcm"), &status);
    ASSERT_EQ(status, 0) << log;
    const qm::test::PeerPixels peer = qm::test::ReadPeerPixels(Path("stamp-native.dcm"));
    // The peer lists rows before columns, the reverse of the size pair above, so 4 x 3 appears as
    // "3 4". The 8 shows the reduced depth.
    EXPECT_EQ(peer.header, "3 4 1 1 8 MONOCHROME2\n");
}

TEST_F(OperationFixtures, ResizeFitsTheBoxOnlyWhenAllowed)
{
    const Dataset d = Load("rgb.dcm");
    const std::string before = Compare("rgb.dcm", d, "none");
    // The error text is cleared first, so that the check after the call can tell a mere refusal to
    // enlarge from a failure.
    OSPLastError.Empty();
    EXPECT_FALSE(ResizeDatasetImage(d, 192, 192, FALSE, -1, 0));
    EXPECT_TRUE(OSPLastError.IsEmpty());
    // 7 x 5 scaled to fit 7 x 14 exactly: scale 1, nothing changes, not
    // even the encoding.
    EXPECT_TRUE(ResizeDatasetImage(d, 7, 14, FALSE, CompressionLosslessJpeg, 0));
    EXPECT_TRUE(DatasetHasCompressionKind(d, 0));
    ASSERT_TRUE(ResizeDatasetImage(d, 192, 192, TRUE, CompressionLosslessJpeg, ResizeDepthGray8))
        << OSPLastError.GetString();
    // 192 / 7 is the smaller scale, and 5 * 192 / 7 = 137.14 gives 137 rows.
    EXPECT_EQ(GetDatasetImageSizePair(d), std::make_pair(192u, 137u));
    EXPECT_EQ(GetDatasetFrameCount(d), 3u);
    EXPECT_TRUE(IsGrayscaleDatasetImage(d));
    EXPECT_EQ(GetDatasetCompressionKind(d), CompressionLosslessJpeg);
}

// A failure in the middle of the frame loop leaves the dataset as it was:
// no frame turned, no mixture of sizes, and the call fails.
TEST_F(OperationFixtures, UndecodableSecondFrameLeavesTheFileByteEqual)
{
    const Dataset d = Load("grey8.dcm");
    ASSERT_TRUE(ChangeImageCompression(d, CompressionLosslessJpeg));
    // The bytes open with the JPEG start marker, but no valid segment follows it.
    const uint8_t garbage[] = {0xFF, 0xD8, 0x00, 0x11, 0x22, 0x33};
    ASSERT_TRUE(d.GetElement(0x7FE00010).SetFragment(1, garbage, sizeof(garbage)));
    // The reference is written after the garbage went in, so the two files can differ only by what
    // the failed operations did.
    const std::string before = Path("before.dcm");
    const std::string after = Path("after.dcm");
    ASSERT_TRUE(qm::test::WriteDataset(d, before));
    OSPLastError.Empty();
    EXPECT_FALSE(RotateDatasetImage90(d));
    // A position of 0 means that the text begins with this sentence; details may follow it.
    EXPECT_EQ(OSPLastError.Find("Unable to perform image operation."), 0) << OSPLastError.GetString();
    // A second operation on the same dataset has to fail as well, and the file written afterwards
    // covers both attempts.
    EXPECT_FALSE(FlipDatasetImageHorizontal(d));
    ASSERT_TRUE(qm::test::WriteDataset(d, after));
    EXPECT_EQ(qm::test::ReadBytes(before), qm::test::ReadBytes(after));
}

TEST(ImageOperations, NullAndImagelessDatasets)
{
    // A null dataset and one without pixels are both refused with a return value.
    EXPECT_FALSE(RotateDatasetImage90(Dataset(nullptr)));
    EXPECT_FALSE(InvertDatasetImage(Dataset(nullptr)));
    const Dataset empty;
    EXPECT_FALSE(FlipDatasetImageVertical(empty));
    EXPECT_FALSE(ReduceDatasetToStamp(empty, 10, 10, TRUE, -1, 0));
}

}  // namespace
