// The image information texts: captions, summaries, the information boxes
// and the property lists, as tables over small datasets.
#include <gtest/gtest.h>

#include "configuration/program_configuration.h"
#include "controls/information_box.h"
#include "controls/multiple_window_control.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging_ui/image_information_box.h"
#include "pages/capture_extension_lookup.h"
#include "pages/image_information_texts.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/ui_application.h"
#include "test_datasets.h"
#include "utility/id_masker.h"

namespace {

using qm::test::MakeDataset;
using qm::test::MakeWrapper;
using qm::test::SetTeeth;

// Reads a two-column list into a map from name to value, so a test need not know the row order.
// When a name occurs twice the later row wins. Indexing the map with a missing name gives an empty
// text, so absence has to be tested with count.
std::map<std::string, std::string> Rows(CListCtrl& list)
{
    std::map<std::string, std::string> rows;
    for (int i = 0; i < list.GetItemCount(); ++i)
        rows[std::string(list.GetItemText(i, 0))] = std::string(list.GetItemText(i, 1));
    return rows;
}

CString Title(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text;
}

// Gives each test a hidden parent window with a property list and an information box in it, the
// two kinds of control the text functions write to.
class InformationTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object must exist before the first window is created. If one of the
        // asserts below fails, the test body is skipped but TearDown still runs.
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(parent.CreateEx(0, "", "Texts", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0));
        list.reset(CreateInformationListControl(&parent));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(box.Create("", WS_CHILD, CRect(0, 0, 400, 80), &parent, 2));
        savedDiscipline = theConfiguration.m_discipline;
        // The expected texts contain names and IDs in plain form, such as "DOE^JANE / 42", so
        // masking is switched off here and on again in TearDown.
        OSPGetIDMasker().SetEnabled(FALSE);
    }
    void TearDown() override
    {
        theConfiguration.m_discipline = savedDiscipline;
        OSPGetIDMasker().SetEnabled(TRUE);
        // The list is a child of the parent window and is released first, while that window still
        // exists.
        list.reset();
        parent.DestroyWindow();
    }
    // Declared before the controls created inside it, so the C++ object is also the last of the
    // three to be destroyed.
    CWnd parent;
    std::unique_ptr<CListCtrl> list;
    COCTRLPInformationBox box;
    // Filled in SetUp and written back in TearDown, because one test switches the discipline to
    // get the species rows.
    int32_t savedDiscipline = 1;
};

// The first row has teeth, a body part and a modality, and only the teeth may appear. Each later
// row takes away the leading value, down to an empty caption.
TEST_F(InformationTexts, AnatomyCaptionPrefersTeethThenBodyPartThenModality)
{
    struct Case {
        bool teeth;
        const char* bodyPart;
        const char* modality;
        // The start of the caption for the row with teeth and the complete caption for the others,
        // as the two branches below compare it.
        const char* expectedStart;
    } cases[] = {
        {true, "JAW", "IO", "Teeth: "},
        {false, "CHEST", "CR", "Body Part: CHEST"},
        {false, "", "PX", "Modality: PX"},
        {false, "", "", ""},
    };
    for (const Case& c : cases) {
        Ko::Dicom::Dataset dataset = MakeDataset({{0x00180015, c.bodyPart}, {0x00080060, c.modality}});
        if (c.teeth)
            SetTeeth(dataset, 0x3);
        tagOSPTeethSelection teeth;
        const CString caption = FormatImageAnatomyCaption(dataset, &teeth);
        // rfind with position 0 tests whether the caption begins with the text. An empty expected
        // text fits any caption, so the rows without teeth are also compared in full.
        EXPECT_EQ(std::string(caption).rfind(c.expectedStart, 0), 0u) << caption;
        if (c.teeth) {
            // "Teeth: " is 7 characters long, so anything longer means that tooth names follow it.
            EXPECT_GT(caption.GetLength(), 7) << "teeth text missing";
            EXPECT_EQ(teeth.adultTeeth, 0x3u);
        } else {
            EXPECT_EQ(std::string(caption), c.expectedStart);
            // The teeth argument is an output and must come back as 0 when the dataset has none.
            EXPECT_EQ(teeth.adultTeeth, 0u);
        }
    }
    // A null dataset gives an empty caption, and the teeth argument may be left out.
    EXPECT_EQ(FormatImageAnatomyCaption(Ko::Dicom::Dataset(nullptr)), CString());
}

TEST_F(InformationTexts, ImageSummaryGivesTheTeethLineOnlyForIntraoralImages)
{
    struct Case {
        const char* modality;
        bool teethLine;
    } cases[] = {{"IO", true}, {"io", true}, {"PX", false}, {"", false}};
    for (const Case& c : cases) {
        Ko::Dicom::Dataset dataset = MakeDataset({{0x00100010, "DOE^JANE"},
                                                  {0x00080060, c.modality},
                                                  {0x00080022, "20240131"},
                                                  {0x00080032, "101112"}});
        // Each row gets teeth, so a missing teeth line for PX or for no modality is due to the
        // modality alone. The "io" row shows that letter case does not matter.
        SetTeeth(dataset, 0x10);
        const std::string summary = std::string(FormatImageSummary(dataset, TRUE));
        EXPECT_EQ(summary.find("Patient: DOE^JANE\n"), 0u) << summary;
        EXPECT_NE(summary.find("Acquisition Time: 2024-01-31 10:11:12"), std::string::npos) << summary;
        // Searching with the newline in front finds the text only at the start of a line. The
        // modality line follows a simpler rule: it is there whenever the value is not empty.
        EXPECT_EQ(summary.find("\nTeeth: ") != std::string::npos, c.teethLine) << c.modality << ": " << summary;
        EXPECT_EQ(summary.find("Modality: ") != std::string::npos, c.modality[0] != 0) << summary;
    }
    EXPECT_EQ(FormatImageSummaryOrEmpty(Ko::Dicom::Dataset(nullptr), TRUE), CString());
    EXPECT_EQ(FormatSeriesTimeLine(MakeDataset({{0x00080021, "20230102"}, {0x00080031, "030405"}})),
              CString("Series Time: 2023-01-02 03:04:05"));
    // With no series date there is no line at all, not a label without a value.
    EXPECT_EQ(FormatSeriesTimeLine(MakeDataset({{0x00080060, "IO"}})), CString());
    // With only the study date (0x00080020) present, the image date falls back to it. This
    // function writes slashes, where the time lines above use dashes.
    EXPECT_EQ(FormatImageDate(MakeDataset({{0x00080020, "20220315"}})), CString("2022/03/15"));
}

TEST_F(InformationTexts, PatientSummaryLineLeavesOutEmptyParts)
{
    // The separators differ: one space on each side between name and ID, two before the sex. Each
    // goes with its part, so a dataset with only the sex gives "F" and no leading dash.
    EXPECT_EQ(FormatPatientSummaryLine(MakeDataset({{0x00100010, "DOE^JOHN"}, {0x00100020, "123"},
                                                    {0x00100040, "M"}})),
              CString("DOE^JOHN - 123  -  M"));
    EXPECT_EQ(FormatPatientSummaryLine(MakeDataset({{0x00100040, "F"}})), CString("F"));
}

TEST_F(InformationTexts, ImageBoxTitleFallsBackWithoutPatient)
{
    ShowImageInformationBox(&box, MakeDataset({{0x00080060, "PX"}}));
    EXPECT_EQ(Title(box), CString("<No Patient Info Provided>"));
    EXPECT_EQ(box.bodyText, CString("Modality: PX"));
    // The date comes without a time here, and the text then shows midnight, 00:00:00.
    ShowImageInformationBox(&box, MakeDataset({{0x00100010, "DOE^JANE"}, {0x00100020, "42"}, {0x00080060, "IO"},
                                               {0x00080022, "20240131"}}));
    EXPECT_EQ(Title(box), CString("DOE^JANE / 42"));
    EXPECT_EQ(box.bodyText, CString("Modality: IO  -  Acquisition Time: 2024-01-31 00:00:00"));
}

TEST_F(InformationTexts, WorklistBoxNamesWhatIsNotSpecified)
{
    // With nothing at all the box shows one placeholder. As soon as any value is there, as in the
    // next call, each gap is named on its own.
    ShowWorklistInformationBox(&box, MakeDataset({}));
    EXPECT_EQ(box.bodyText, CString("<None Provided>"));
    // The doubled backslash is one character in the value, the DICOM separator between multiple
    // values, and is shown as "; ".
    ShowWorklistInformationBox(&box, MakeDataset({{0x00100010, "DOE"}, {0x00400007, "Bitewings\\Pano"}}));
    EXPECT_EQ(box.bodyText, CString("Modality: <Not Specified>  -  Accession #: <Not Specified>  -  "
                                    "Procedure Description: Bitewings; Pano"));
    // With both descriptions present, 0x00321060 is used and 0x00400007 is not: "FMX" appears and
    // "Other" does not.
    ShowWorklistInformationBox(&box, MakeDataset({{0x00080060, "IO"}, {0x00080050, "A1"},
                                                  {0x00321060, "FMX"}, {0x00400007, "Other"}}));
    EXPECT_EQ(box.bodyText, CString("Modality: IO  -  Accession #: A1  -  Procedure Description: FMX"));
}

// The rows go from the widest spread to the narrowest. Each level that the images share adds a
// part to the text: first the patient, then the study, and last the modality for a single series.
TEST_F(InformationTexts, SelectionBoxSaysWhatTheSelectionSpans)
{
    struct Case {
        const char* name;
        std::vector<std::array<const char*, 4>> images;  // patient, study, series, modality
        const char* title;
        const char* text;
    } cases[] = {
        {"two patients", {{"ANN", "1.1", "1.1.1", "IO"}, {"BOB", "1.2", "1.2.1", "IO"}}, "Multiple Patients Selected",
         "2 image(s)  -  Patient information can be found in the detailed image information"},
        {"two studies", {{"ANN", "1.1", "1.1.1", "IO"}, {"ANN", "1.2", "1.2.1", "IO"}}, "ANN",
         "Patient: ANN  -  2 image(s)  -  Study: <Multiple Studies Selected>"},
        {"two series", {{"ANN", "1.1", "1.1.1", "IO"}, {"ANN", "1.1", "1.1.2", "PX"}}, "ANN",
         "Patient: ANN  -  2 image(s)  -  Study: 2020-05-06 00:00:00  -  Checkup"},
        {"one series", {{"ANN", "1.1", "1.1.1", "IO"}, {"ANN", "1.1", "1.1.1", "IO"}}, "ANN",
         "Patient: ANN  -  2 image(s)  -  Study: 2020-05-06 00:00:00  -  Checkup  -  IO modality"},
    };
    // All the images get the same study date and description, so the two studies can be told apart
    // only by their UIDs, 1.1 and 1.2. Likewise the two patients differ in name, with no patient
    // ID in the data.
    for (const Case& c : cases) {
        CKoDicomImageWrapperList images;
        for (const auto& image : c.images)
            images.Add(MakeWrapper({{0x00100010, image[0]},
                                    {0x0020000D, image[1]},
                                    {0x0020000E, image[2]},
                                    {0x00080060, image[3]},
                                    {0x00080020, "20200506"},
                                    {0x00081030, "Checkup"}}));
        ShowSelectionInformationBox(&box, &images);
        EXPECT_EQ(Title(box), CString(c.title)) << c.name;
        EXPECT_EQ(box.bodyText, CString(c.text)) << c.name;
    }
    CKoDicomImageWrapperList twoPatients;
    twoPatients.Add(MakeWrapper({{0x00100010, "ANN"}}));
    twoPatients.Add(MakeWrapper({{0x00100010, "BOB"}}));
    EXPECT_EQ(FormatSelectionPatientSummary(&twoPatients), CString("Multiple Patients Selected"));
    // Images without any patient name are not taken for several patients; they get the
    // placeholder.
    CKoDicomImageWrapperList nobody;
    nobody.Add(MakeWrapper({{0x00080060, "IO"}}));
    EXPECT_EQ(FormatSelectionPatientSummary(&nobody), CString("<No Patient Info Provided>"));
}

TEST_F(InformationTexts, CalibrationNoteFollowsFactorAndTag)
{
    struct Case {
        // A factor of 1.0 means that no calibration exists, unless byTag says that the tag
        // supplied it. Any other factor here counts as auto-calibration.
        double factor;
        BOOL byTag;
        const char* title;
        const char* lastLine;
        // A COLORREF holds blue, green, red from the high byte down, so 0xC0C0FF is a light red
        // for the warning and 0xC0FFC0 a light green for a calibrated image.
        COLORREF background;
    } cases[] = {
        {1.0, FALSE, "No measurement calibration exists for this image!", "Model: M1", 0xC0C0FF},
        {1.0, TRUE, "Calibrated", "Calibrated by image tag", 0xC0FFC0},
        {0.5, FALSE, "Calibrated", "Calibrated by auto-calibration factor management", 0xC0FFC0},
    };
    for (const Case& c : cases) {
        ShowCalibrationNote(&box, "Maker", "M1", c.factor, c.byTag);
        EXPECT_EQ(Title(box), CString(c.title));
        const std::string text(box.bodyText);
        // Takes what follows the last newline. With no newline, npos + 1 wraps to 0 and the whole
        // text is compared.
        EXPECT_EQ(text.substr(text.rfind('\n') + 1), c.lastLine);
        EXPECT_NE(text.find("\nManufacturer: Maker\nModel: M1"), std::string::npos) << text;
        EXPECT_EQ(box.background.m_color, c.background);
    }
}

TEST_F(InformationTexts, OptionalRowsAppearOnlyWithTheirValues)
{
    // Both fill functions add to the same list without clearing it, so one look at the rows covers
    // both. Comments and Patient DOB are listed even without a value; the other rows checked here
    // are not.
    Ko::Dicom::Dataset bare = MakeDataset({{0x00080018, "1.2.3"}});
    FillImagePropertyList(list.get(), bare);
    FillPatientPropertyList(list.get(), bare);
    auto rows = Rows(*list);
    EXPECT_EQ(rows.count("Referenced Image UID"), 0u);
    EXPECT_EQ(rows.count("Patient Other IDs"), 0u);
    EXPECT_EQ(rows.count("Responsible Person"), 0u);
    EXPECT_EQ(rows.count("Patient Species"), 0u);
    EXPECT_EQ(rows.count("Comments"), 1u);
    EXPECT_EQ(rows.count("Patient DOB"), 1u);

    // Filling only appends, so the rows of the bare dataset have to go before the second round.
    list->DeleteAllItems();
    // The second dataset contains no species value, so the species and breed rows at the end come
    // from this setting and not from the data.
    theConfiguration.m_discipline = 3;
    Ko::Dicom::Dataset full = MakeDataset({{0x00081155, "9.8.7"},
                                           {0x00101000, "A\\B"},
                                           {0x00102297, "OWNER^ONE"},
                                           {0x00102298, "OWNER"},
                                           {0x00204000, "line one\r\nline\ttwo"},
                                           {0x00100030, "19800102"}});
    FillImagePropertyList(list.get(), full);
    FillPatientPropertyList(list.get(), full);
    rows = Rows(*list);
    EXPECT_EQ(rows["Referenced Image UID"], "9.8.7");
    EXPECT_EQ(rows["Patient Other IDs"], "A; B");
    EXPECT_EQ(rows["Responsible Person"], "OWNER^ONE");
    EXPECT_EQ(rows["Responsible Person Role"], "OWNER");
    // Each control character becomes one space: the carriage return and line feed leave two, the
    // tab one. The comment thus fits in a single row.
    EXPECT_EQ(rows["Comments"], "line one  line two");
    // The birth date is shown as stored, without the dashes that the acquisition and series times
    // get.
    EXPECT_EQ(rows["Patient DOB"], "19800102");
    EXPECT_EQ(rows.count("Patient Species"), 1u);
    EXPECT_EQ(rows.count("Patient Species Breed"), 1u);
}

// These datasets hold attributes but no image frame. The manufacturer is still listed, while the
// rows for dimensions and embedded files stay away.
TEST_F(InformationTexts, TechnicalRowsNeedAFrame)
{
    FillDicomObjectPropertyList(list.get(), MakeDataset({{0x00080070, "Maker"}}));
    FillTechnicalImagePropertyList(list.get(), MakeDataset({{0x00080070, "Maker"}}));
    auto rows = Rows(*list);
    EXPECT_EQ(rows["Manufacturer"], "Maker");
    EXPECT_EQ(rows.count("Dimensions"), 0u);
    EXPECT_EQ(rows.count("Embedded Files"), 0u);
}

TEST_F(InformationTexts, InformationWindowsFillTheirLists)
{
    COCTRLPMultipleWindowControl windows;
    ASSERT_TRUE(windows.CreateEx(0, "", "", WS_CHILD, CRect(0, 0, 480, 300), &parent, 3));
    // Creates the windows that the fill and clear functions then look up by key, so it has to run
    // first.
    BuildImageInformationBox(&windows, TRUE, FALSE, FALSE);
    FillImageInformationWindows(&windows, MakeDataset({{0x00080018, "1.2.3"}, {0x0020000E, "4.5"},
                                                       {0x0020000D, "6.7"}, {0x00100010, "DOE"}}));
    // Reads the list afresh on each call, so the same helper sees the filled lists and, after the
    // clearing, the empty ones. The key must belong to a list, since the cast is dereferenced at
    // once; key 6 is a box and is fetched separately.
    auto listOf = [&](int key) { return Rows(*dynamic_cast<CListCtrl*>(windows.GetEntryWindow(key))); };
    EXPECT_EQ(listOf(1)["Image UID"], "1.2.3");
    EXPECT_EQ(listOf(2)["Series UID"], "4.5");
    EXPECT_EQ(listOf(3)["Study UID"], "6.7");
    EXPECT_EQ(listOf(4)["Patient Name"], "DOE");
    auto* calibration = dynamic_cast<COCTRLPInformationBox*>(windows.GetEntryWindow(6));
    ASSERT_NE(calibration, nullptr);
    // The dataset says nothing about calibration, so the box must show the warning and not stay
    // blank.
    EXPECT_EQ(Title(*calibration), CString("No measurement calibration exists for this image!"));
    // Clearing empties the lists but keeps their windows, which is why they can still be looked up
    // by key afterwards.
    ClearImageInformationWindows(&windows, TRUE);
    EXPECT_TRUE(listOf(1).empty());
    EXPECT_TRUE(listOf(5).empty());
}

}  // namespace
