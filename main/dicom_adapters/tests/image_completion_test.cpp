// Image datasets built as capture builds them, completed, and checked by
// dciodvfy; the completion rules on small datasets.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/image_completion.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/pixel_holders.h"
#include "dicom_adapters/teeth_coding.h"
#include "dicom_adapters/uid_generation.h"
#include "pixel_test_support.h"

namespace {

using Ko::Dicom::Dataset;

// One root serves for the generated instance, study and series UIDs and as the organisation root,
// whose exact text is later expected in element (0002,0012).
constexpr const char* kRoot = "1.2.826.0.1.3680043.9.7433";

// One parameter set of the dciodvfy test. The modality also becomes the name of the test instance,
// so it has to be unique among the cases and fit for a test name.
struct CaptureCase {
    const char* modality;
    const char* sopClass;
    bool deep;  // 16-bit grey through a bitmap, else an 8-bit grey image
};

// Pixels go in first, then the explicit patient, study and image values, and last the fill-up of
// what capture leaves out. Checks here are EXPECT, not ASSERT, because a fatal assertion can only
// return from a void function.
Dataset BuildAsCapture(const CaptureCase& c)
{
    const Dataset d;
    if (c.deep) {
        const qm::test::Samples samples = qm::test::MakeMarker16(64, 48);
        EXPECT_TRUE(SetDatasetBitmap(d, CreateBitmapFromPixels(64, 48, Ko::Gray16, 300, 300, samples.data(),
                                                                samples.size()),
                                     kExplicitVrLittleEndianUid, TRUE));
    } else {
        const qm::test::MarkerImage marker = qm::test::MakeMarkerImage(8);
        EXPECT_TRUE(SetDatasetImage(d, marker.image.get(), kExplicitVrLittleEndianUid, TRUE));
    }
    SetDicomString(d, 0x00080016, c.sopClass, TRUE);
    // Instance, study and series get a UID of their own from three separate calls.
    SetDicomString(d, 0x00080018, GenerateUidWithRoot(kRoot), TRUE);
    SetDicomString(d, 0x0020000D, GenerateUidWithRoot(kRoot), TRUE);
    SetDicomString(d, 0x0020000E, GenerateUidWithRoot(kRoot), TRUE);
    SetDicomString(d, 0x00080060, c.modality, TRUE);
    SetDicomString(d, 0x00100010, "Doe^Jane", TRUE);
    SetDicomString(d, 0x00100020, "PAT-1", TRUE);
    SetDicomString(d, 0x00100030, "19700101", TRUE);
    SetDicomString(d, 0x00100040, "F", TRUE);
    SetDicomString(d, 0x00080020, "20260101", TRUE);
    SetDicomString(d, 0x00080030, "101500", TRUE);
    SetDicomString(d, 0x00200010, "1", TRUE);
    SetDicomString(d, 0x00200011, "1", TRUE);
    SetDicomString(d, 0x00200013, "1", TRUE);
    SetDicomString(d, 0x00080070, "Quillmoss", TRUE);
    // This comes after the explicit values because it only adds what is absent. A patient name
    // that is already there stays, as the SopClassAndComputedRadiography test shows.
    AddMissingCaptureElements(d);
    tagOSPTeethSelection teeth{};
    // 0x3 sets the two lowest bits of the adult teeth, so the dataset carries a real selection.
    teeth.adultTeeth = 0x3;
    WriteTeethSelectionToDataset(d, &teeth);
    return d;
}

// The keywords of the elements the completion added or changed.
std::vector<std::string> WrittenKeywords(const Dataset& before, const Dataset& after)
{
    std::vector<std::string> keywords;
    // Only the elements of the completed dataset are walked, so an element that the completion
    // removed is not reported.
    for (UINT i = 0; i < after.GetCount(); ++i) {
        const Ko::Dicom::Element element = after.GetAt(i);
        const uint32_t tag = element.GetTag();
        // The presence test comes first, so the older element is fetched and compared only where
        // it exists.
        if (!before.Contains(tag) || !before.GetElement(tag).Equals(element))
            keywords.push_back(LookupTagKeyword(tag).GetString());
    }
    return keywords;
}

class Completion : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(Completion, DciodvfyFindsNothingToSayAboutCompletedAttributes)
{
    QM_REQUIRE_PEER(qm::test::HaveCommand("dciodvfy"), "dicom3tools");
    const CaptureCase c = GetParam();
    // The root has to be set before the completion runs, because the completion writes it to
    // (0002,0012), which is checked below.
    SetOrganisationUidRoot(kRoot);
    const Dataset d = BuildAsCapture(c);
    // The copy has to be taken before the completion, which changes d in place although it is
    // const. Without a separate copy WrittenKeywords would compare the dataset with itself and
    // return nothing.
    const Dataset before = d.Clone();
    CompleteImageDataset(d);
    const std::vector<std::string> written = WrittenKeywords(before, d);
    // Without a lower bound the test could pass emptily: with no written keywords the inner loop
    // below has nothing to look for.
    EXPECT_GE(written.size(), 10u);
    // The file meta header has to name the same instance as the dataset's own SOP instance UID.
    EXPECT_EQ(GetDicomString(d, 0x00020003), GetDicomString(d, 0x00080018));
    EXPECT_EQ(GetDicomString(d, 0x00020012), kRoot);
    qm::test::TempFolder folder;
    const std::string file = (folder / "completed.dcm").string();
    ASSERT_TRUE(qm::test::WriteDataset(d, file));
    const std::string report = qm::test::Capture("dciodvfy " + file);
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        // Warnings stay: the decided texts "NONE" and "SNM3" are dubious to
        // dciodvfy, and computed radiography lacks the DX attributes.
        if (line.rfind("Error", 0) != 0)
            continue;
        // The angle brackets tie the match to a whole keyword, so a short one is not found inside
        // a longer one. Errors about attributes that the completion did not write pass unnoticed
        // here.
        for (const std::string& name : written)
            EXPECT_EQ(line.find("<" + name + ">"), std::string::npos) << line << "\n" << report;
    }
}

// DX and PX share a SOP class but differ in depth, so the 16-bit and the 8-bit path both run
// against it. CR brings the 16-bit path to the computed radiography class.
INSTANTIATE_TEST_SUITE_P(Capture, Completion,
                         ::testing::Values(CaptureCase{"IO", "1.2.840.10008.5.1.4.1.1.1.3", false},
                                           CaptureCase{"DX", "1.2.840.10008.5.1.4.1.1.1.1", true},
                                           CaptureCase{"PX", "1.2.840.10008.5.1.4.1.1.1.1", false},
                                           CaptureCase{"CR", "1.2.840.10008.5.1.4.1.1.1", true}),
                         [](const ::testing::TestParamInfo<CaptureCase>& info) {
                             return std::string(info.param.modality);
                         });

TEST(CompletionRules, SmallDatasets)
{
    SetOrganisationUidRoot(kRoot);
    const Dataset io;
    // The first dataset holds values that the completion has to repair or drop: an unknown rescale
    // type, an orientation of three values, an aspect ratio of one value, and elements that do not
    // belong in a finished image.
    SetDicomString(io, 0x00080018, "1.2.3.4", TRUE);
    SetDicomString(io, 0x00080060, "IO", TRUE);
    SetDicomString(io, 0x00281054, "unspecified", TRUE);
    SetDicomStringList(io, 0x00200020, "H\\R\\P", TRUE, "\\");
    SetDicomString(io, 0x00280034, "1", TRUE);
    SetDicomStringList(io, 0x00181164, "0.1\\0.2", TRUE, "\\");
    SetDicomString(io, 0xC0000003, "path", TRUE);
    SetDicomString(io, 0x00041430, "IMAGE", TRUE);
    CompleteImageDataset(io);
    EXPECT_EQ(GetDicomString(io, 0x00020003), "1.2.3.4");
    EXPECT_EQ(GetDicomString(io, 0x00181508), "NONE");
    EXPECT_EQ(GetDicomString(io, 0x00080008, TRUE, "\\"), "ORIGINAL\\PRIMARY");
    // The pixel spacing is taken over from the imager pixel spacing (0018,1164) set above.
    EXPECT_EQ(GetDicomString(io, 0x00280030, TRUE, "\\"), "0.1\\0.2");
    // A single aspect value is doubled into a pair: "1" becomes "1\1".
    EXPECT_EQ(GetDicomString(io, 0x00280034, TRUE, "\\"), "1\\1");
    // Patient orientation needs two values, for rows and columns. The three given ones are
    // replaced as a whole by "A\H", while the valid pair "L\F" in the next dataset survives.
    EXPECT_EQ(GetDicomString(io, 0x00200020, TRUE, "\\"), "A\\H");
    EXPECT_EQ(GetDicomString(io, 0x00281054), "US");
    // No region was given, so an intraoral image gets this one as its default.
    EXPECT_EQ(GetAnatomicRegionCode(io), "T-D1217");
    EXPECT_FALSE(io.Contains(0xC0000003));
    EXPECT_FALSE(io.Contains(0x00041430));
    // This passes in two cases: the element is absent, or it is there with the value "LIN".
    EXPECT_FALSE(io.Contains(0x00281040) && GetDicomString(io, 0x00281040) != "LIN");

    // The counterpart of the dataset above: well-formed values must come through the completion
    // unchanged.
    const Dataset kept;
    SetDicomString(kept, 0x00281054, "HU", TRUE);
    SetDicomStringList(kept, 0x00200020, "L\\F", TRUE, "\\");
    SetDicomStringList(kept, 0x00280034, "4\\3", TRUE, "\\");
    SetDicomString(kept, 0x00080060, "CR", TRUE);
    CompleteImageDataset(kept);
    EXPECT_EQ(GetDicomString(kept, 0x00281054), "HU");
    EXPECT_EQ(GetDicomString(kept, 0x00200020, TRUE, "\\"), "L\\F");
    EXPECT_EQ(GetDicomString(kept, 0x00280034, TRUE, "\\"), "4\\3");
    // With no spacing of either kind to start from, both elements are written as "0\0".
    EXPECT_EQ(GetDicomString(kept, 0x00280030, TRUE, "\\"), "0\\0");
    EXPECT_EQ(GetDicomString(kept, 0x00181164, TRUE, "\\"), "0\\0");
    const Dataset noRatio;
    CompleteImageDataset(noRatio);
    // An aspect ratio is completed when one value is there, but not invented when there is none.
    EXPECT_FALSE(noRatio.Contains(0x00280034));
    // The "NONE" that the intraoral image received for (0018,1508) is not given to a CR image.
    EXPECT_FALSE(kept.Contains(0x00181508));

    // Windows of grey images by their significant bits; colour gets none.
    const Dataset grey;
    const uint8_t eight[4] = {0, 10, 20, 30};
    ASSERT_TRUE(SetDatasetBitmap(grey, CreateBitmapFromPixels(2, 2, Ko::Gray8, 72, 72, eight, 4),
                                 kExplicitVrLittleEndianUid, FALSE));
    SetDicomString(grey, 0x00281201, "0", TRUE);
    CompleteImageDataset(grey);
    // The window follows the bit depth and not the pixel values: 8 bits give a width of 2^8 = 256
    // and a centre of 128, although the brightest pixel is only 30.
    EXPECT_EQ(GetDicomString(grey, 0x00281050), "128");
    EXPECT_EQ(GetDicomString(grey, 0x00281051), "256");
    // Palette data makes no sense for a grey image and is removed; the colour dataset below keeps
    // the same element.
    EXPECT_FALSE(grey.Contains(0x00281201));
    const Dataset deep;
    // 0x8000 needs the sixteenth bit, so the window spans 2^16 = 65536 with its centre at 32768.
    // The size passed below is in bytes: four pixels of two bytes make 8.
    const uint16_t full[4] = {0, 0x8000, 1, 2};
    ASSERT_TRUE(SetDatasetBitmap(deep, CreateBitmapFromPixels(2, 2, Ko::Gray16, 72, 72, full, 8),
                                 kExplicitVrLittleEndianUid, FALSE));
    CompleteImageDataset(deep);
    EXPECT_EQ(GetDicomString(deep, 0x00281050), "32768");
    EXPECT_EQ(GetDicomString(deep, 0x00281051), "65536");
    const Dataset colour;
    const uint8_t rgb[3] = {1, 2, 3};
    ASSERT_TRUE(SetDatasetBitmap(colour, CreateBitmapFromPixels(1, 1, Ko::Rgb24, 72, 72, rgb, 3),
                                 kExplicitVrLittleEndianUid, FALSE));
    SetDicomString(colour, 0x00281201, "0", TRUE);
    CompleteImageDataset(colour);
    EXPECT_FALSE(colour.Contains(0x00281050));
    EXPECT_TRUE(colour.Contains(0x00281201));
}

TEST(CompletionRules, SopClassAndComputedRadiography)
{
    const Dataset none;
    // Replacing is not adding: without a SOP class the call succeeds and leaves the element
    // absent. Only a null dataset makes it fail.
    EXPECT_TRUE(ReplaceSopClassUid(none, "1.2.840.10008.5.1.4.1.1.1"));
    EXPECT_FALSE(none.Contains(0x00080016));
    SetDicomString(none, 0x00080016, "1.2.840.10008.5.1.4.1.1.1.3", TRUE);
    EXPECT_TRUE(ReplaceSopClassUid(none, "1.2.840.10008.5.1.4.1.1.1"));
    EXPECT_EQ(GetDicomString(none, 0x00080016), "1.2.840.10008.5.1.4.1.1.1");
    EXPECT_FALSE(ReplaceSopClassUid(Dataset(nullptr), "1"));

    const Dataset px;
    // The modality is compared without regard to case: "px" is converted and gets both the new
    // modality and the new SOP class.
    SetDicomString(px, 0x00080060, "px", TRUE);
    ConvertToComputedRadiography(px, "1.2.840.10008.5.1.4.1.1.1");
    EXPECT_EQ(GetDicomString(px, 0x00080060), "CR");
    EXPECT_EQ(GetDicomString(px, 0x00080016), "1.2.840.10008.5.1.4.1.1.1");
    const Dataset mr;
    SetDicomString(mr, 0x00080060, "MR", TRUE);
    ConvertToComputedRadiography(mr, "1.2.840.10008.5.1.4.1.1.1");
    // A modality that is not converted keeps its text, and no SOP class slips in either.
    EXPECT_EQ(GetDicomString(mr, 0x00080060), "MR");
    EXPECT_FALSE(mr.Contains(0x00080016));

    const Dataset captured;
    AddMissingCaptureElements(captured);
    // The count is the number of elements that an empty dataset receives. Whoever adds one to the
    // completion of captures has to raise it here and below.
    EXPECT_EQ(captured.GetCount(), 13u);
    SetDicomString(captured, 0x00100010, "Kept", TRUE);
    AddMissingCaptureElements(captured);
    // The count stays at 13 after the name is set, so the patient name was among the elements
    // added. The second call neither adds anything nor overwrites the name.
    EXPECT_EQ(captured.GetCount(), 13u);
    EXPECT_EQ(GetDicomString(captured, 0x00100010), "Kept");
}

}  // namespace
