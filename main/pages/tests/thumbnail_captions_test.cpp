// Captions and tool-tips of the retrieved-images page's images, as tables.
#include <gtest/gtest.h>

#include "dicom_adapters/image_wrapper_list.h"
#include "pages/image_standing.h"
#include "pages/thumbnail_captions.h"
#include "test_datasets.h"
#include "utility/id_masker.h"

namespace {

using qm::test::MakeWrapper;

// Masking is switched off so that names and IDs appear in the texts exactly as the tables give
// them. The masker outlives a test, so TearDown switches it on again.
class ThumbnailCaptions : public ::testing::Test {
protected:
    void SetUp() override { OSPGetIDMasker().SetEnabled(FALSE); }
    void TearDown() override { OSPGetIDMasker().SetEnabled(TRUE); }
};

// In the literals "\\\\" is two backslashes, hence an empty third value: GHOSTED is value 4 and
// RETAKEN value 5. When both are present the caption says only "Ghosted". A missing image type
// also counts as ghosted, while DERIVED\SECONDARY with a referenced image is normal and reads
// "Derived Image".
TEST_F(ThumbnailCaptions, CaptionLinesFollowTheImage)
{
    struct Case {
        const char* name;
        qm::test::Attributes attributes;
        bool series;
        BOOL withPatient;
        const char* caption;
        BOOL normal;
    } cases[] = {
        {"plain", {{0x00080008, "ORIGINAL\\PRIMARY"}, {0x00080060, "PX"}, {0x00080022, "20240102"}}, false, FALSE,
         "Modality: PX\nTaken: 2024/01/02", TRUE},
        {"with patient",
         {{0x00080008, "ORIGINAL\\PRIMARY"}, {0x00100010, "DOE^JO"}, {0x00100020, "77"}, {0x00100040, "F"},
          {0x00180015, "HAND"}},
         false, TRUE, "DOE^JO\n77 / F\nBody Part: HAND", TRUE},
        {"first of a series", {{0x00080008, "ORIGINAL\\PRIMARY"}, {0x00200013, "1"}}, true, FALSE,
         "Pre Series Image #1", TRUE},
        {"later in a series", {{0x00080008, "ORIGINAL\\PRIMARY"}, {0x00200013, "4"}}, true, FALSE,
         "Post Series Image #4", TRUE},
        {"ghosted and retaken", {{0x00080008, "ORIGINAL\\PRIMARY\\\\GHOSTED\\RETAKEN"}}, false, FALSE, "Ghosted",
         FALSE},
        {"retaken", {{0x00080008, "ORIGINAL\\PRIMARY\\\\RETAKEN"}}, false, FALSE, "Retaken", FALSE},
        {"no image type", {{0x00080060, "IO"}}, false, FALSE, "Modality: IO\nGhosted", FALSE},
        {"value 2 neither", {{0x00080008, "DERIVED\\OTHER"}}, false, FALSE, "Ghosted", FALSE},
        {"derived", {{0x00080008, "DERIVED\\SECONDARY"}, {0x00081155, "1.2.3"}}, false, FALSE, "Derived Image",
         TRUE},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CKoDicomImageWrapper> wrapper(MakeWrapper(c.attributes));
        // The series wording needs this flag as well as the instance number: number 1 reads "Pre
        // Series", number 4 "Post Series".
        wrapper->sameTeethSeries = c.series;
        tagOSPTeethSelection teeth;
        // 99 and the 7 below are values no row expects, so the checks fail if the formatter leaves
        // either output unwritten.
        teeth.adultTeeth = 99;
        BOOL normal = 7;
        // Wrapped in std::string to compare the characters and not two pointers.
        EXPECT_EQ(std::string(FormatThumbnailCaption(wrapper.get(), c.withPatient, &teeth, &normal)), c.caption)
            << c.name;
        EXPECT_EQ(normal, c.normal) << c.name;
        EXPECT_EQ(teeth.adultTeeth, 0u) << c.name;
    }
}

// The whole list decides whether the first image's tip names its patient. An empty name or ID does
// not count as a different one: ANN/1 beside an empty patient adds no lines, but ANN/1 beside an
// empty name with ID 2 does, since the IDs differ.
TEST_F(ThumbnailCaptions, ToolTipGainsPatientLinesOnlyForSeveralPatients)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> patients;  // name, ID
        bool patientLines;
    } cases[] = {
        {"one patient", {{"ANN", "1"}, {"ANN", "1"}}, false},
        {"one patient and an empty one", {{"ANN", "1"}, {"", ""}}, false},
        {"two names", {{"ANN", "1"}, {"BOB", ""}}, true},
        {"two IDs", {{"ANN", "1"}, {"", "2"}}, true},
    };
    for (const Case& c : cases) {
        CKoDicomImageWrapperList list;
        for (const auto& [name, id] : c.patients)
            list.Add(MakeWrapper({{0x00100010, name},
                                  {0x00100020, id},
                                  {0x00080008, "ORIGINAL\\PRIMARY\\\\RETAKEN"},
                                  {0x00080060, "IO"},
                                  {0x00081030, "Recall"},
                                  {0x00080070, "Maker"}}));
        CString tip;
        ASSERT_TRUE(FormatImageToolTip(&list, list.GetAt(0), tip)) << c.name;
        const std::string text(tip);
        // rfind with position 0 can match only at the start, so this asks whether the tip begins
        // with the patient lines.
        EXPECT_EQ(text.rfind("Patient: ANN\nPatient ID: 1\n", 0) == 0, c.patientLines) << c.name << ": " << text;
        EXPECT_NE(text.find("Modality: IO\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Modality: "), std::string::npos);
        // One unbroken string fixes the order of the lines and the blank line before the standing.
        EXPECT_NE(text.find("\nStudy Description: Recall\nManufacturer: Maker\n\nRetaken"), std::string::npos)
            << text;
        // The datasets carry no instance number, so its label must not appear.
        EXPECT_EQ(text.find("Instance Number"), std::string::npos) << "empty values add no line";
    }
    CString tip;
    // With neither list nor image the function reports failure.
    EXPECT_FALSE(FormatImageToolTip(nullptr, nullptr, tip));
}

// Ghosted takes precedence over retaken: with both terms IsRetakenImage is false, though
// HasRetakenTerm still finds the term. An image can be ghosted without the term, when the type is
// empty or its second value is neither PRIMARY nor SECONDARY, as in ORIGINAL\AXIAL.
TEST_F(ThumbnailCaptions, StandingTable)
{
    struct Case {
        const char* imageType;
        BOOL ghosted, retaken, retakenTerm;
    } cases[] = {
        {"ORIGINAL\\PRIMARY", FALSE, FALSE, FALSE},
        {"ORIGINAL\\SECONDARY\\\\RETAKEN", FALSE, TRUE, TRUE},
        {"ORIGINAL\\PRIMARY\\\\GHOSTED\\RETAKEN", TRUE, FALSE, TRUE},
        {"", TRUE, FALSE, FALSE},
        {"ORIGINAL\\AXIAL", TRUE, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CKoDicomImageWrapper> wrapper(MakeWrapper({{0x00080008, c.imageType}}));
        EXPECT_EQ(IsGhostedImage(*wrapper), c.ghosted) << c.imageType;
        EXPECT_EQ(IsRetakenImage(*wrapper), c.retaken) << c.imageType;
        EXPECT_EQ(HasRetakenTerm(*wrapper), c.retakenTerm) << c.imageType;
        // Normal is derived from the other two columns, so each row also checks that the three
        // answers agree.
        EXPECT_EQ(IsNormalImage(*wrapper), !c.ghosted && !c.retaken) << c.imageType;
    }
}

}  // namespace
