// The patient printout: pages composed from image datasets written by
// pydicom (or built in memory) and the print settings, printed into PDF
// files and read back with poppler, zbarimg and ZXingReader.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotations/label_manager.h"
#include "annotations/label_measurement.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/revision_history.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/server_list.h"
#include "configuration/program_configuration.h"
#include "platform/ole_date_time.h"
#include "pdf_pages.h"
#include "platform/ui/dc.h"
#include "printing/patient_printout.h"
#include "printing/print_contact_sheet.h"
#include "printing/print_image.h"
#include "printing/print_multiple_images.h"
#include "printing/replaceable_strings.h"
#include "print_layout/print_image_layout.h"
#include "utility/folders_names.h"
#include "utility/id_masker.h"
#include "testsupport/cups_queue.h"
#include "utility/last_error.h"

namespace patient_printout_test {
namespace {

using namespace print_test;

// The value 128 in each channel is what IsImageGrey later looks for in the printed raster.
// Creation is checked with EXPECT because gtest's ASSERT needs a function returning void. The
// caller owns the result: some tests lend it with get(), while Fill gives it away with release().
std::unique_ptr<COIPImage> Grey(int width, int height)
{
    auto image = std::make_unique<COIPImage>();
    EXPECT_TRUE(image->Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 100, 100, 24));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->SetPixelRGB(static_cast<DWORD>(x), static_cast<DWORD>(y), 128, 128, 128);
    return image;
}

// Gives each test its own folder of freshly written datasets and default print settings. The
// settings live in one object shared by the whole process, so they are reset both before and after
// a test; otherwise flags set by one test would change the pages of the next.
class PatientPrintout : public PdfPages {
protected:
    void SetUp() override
    {
        PdfPages::SetUp();
        // Output of the import check is discarded; just its exit status matters.
        QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0, "python3-pydicom");
        const std::string script = std::string(QM_TEST_DATA_DIR) + "/printing_datasets.py";
        const auto ran = qm::test::Shell("/usr/bin/python3 " + qm::test::Quote(script) + " " +
                                         qm::test::Quote(m_data.path()));
        // The script's output is attached to the failure, since a dataset it did not write would
        // otherwise show up later as a puzzling load error.
        ASSERT_EQ(ran.status, 0) << ran.output;
        RegisterReplaceableStrings();
        OPPPrintoutSettings() = COPPPrintoutSettings();
        // With four digits visible, 123456789 prints as *****6789, the form the masking tests
        // expect.
        OSPGetIDMasker().SetVisibleDigits(4);
    }
    void TearDown() override { OPPPrintoutSettings() = COPPPrintoutSettings(); }
    Ko::Dicom::Dataset Load(const char* name) const
    {
        return Ko::Dicom::Dataset(Ko::Path((m_data.path() / name).string().c_str()));
    }
    // A list of the named files, each with one frame of a grey image.
    void Fill(CKoDicomImageWrapperList& list, std::vector<uint64_t>& frames, const std::vector<const char*>& names)
    {
        // Frame ids are appended in the order of the names, so frames[i] belongs to names[i]. They
        // come back through a parameter because the ASSERT macros need a void function.
        for (const char* name : names) {
            CKoDicomImageWrapper* wrapper = list.AddFromFile((m_data.path() / name).string().c_str());
            ASSERT_NE(wrapper, nullptr) << name;
            // release() gives the image up to the wrapper. The frame id is read after this step,
            // because it is the id of the frame just set.
            ASSERT_TRUE(wrapper->SetImage(Grey(40, 30).release(), 0));
            ASSERT_EQ(wrapper->GetFrameCount(), 1);
            frames.push_back(wrapper->GetFrameId(0));
        }
    }
    // gtest builds a new fixture object for each test, so the folder and its files are not shared
    // between tests.
    qm::test::TempFolder m_data{"qm-printout-data"};
};

// Each case sets the flags, prints one image to a new PDF and looks for texts that must and must
// not be on the page. Checking the absent texts matters as much: a row printed without its flag
// would pass a search for expected texts alone.
TEST_F(PatientPrintout, SingleImageRowsFollowTheFlagsAndSettings)
{
    struct Case {
        const char* name;
        // A set of bits selecting the rows. The default 0x40F has five bits set, and its case
        // expects five row labels: name, ID, gender, birth date and acquisition date.
        uint64_t information;
        BOOL mask;
        // With this set, the last case expects the modality and UID rows on page 2 only, while the
        // patient name is on both pages.
        BOOL separate;
        int pages;
        std::vector<std::string> first;     // on the image page
        std::vector<std::string> notFirst;  // not on it
        // Looked at only when the case has more than one page, so it stays empty for the others.
        std::vector<std::string> second;    // on the information page
    } cases[] = {
        {"default flags", 0x40F, FALSE, FALSE, 1,
         {"Doe, Jane", "Patient Name", "Patient ID", "123456789", "Patient Gender", "Patient DOB/Age",
          "1961/04/02 (065Y)", "Acquisition Date", "2024/03/05 14:30"},
         {"Modality", "Study Date", "Study Instance UID"},
         {}},
        {"masked IDs", 0x3, TRUE, FALSE, 1, {"*****6789", "Patient ID"}, {"123456789"}, {}},
        {"study and image rows", 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x10000,
         FALSE, FALSE, 1,
         {"Study Date", "2024/03/01 09:15", "Modality", "IO", "Accession Number", "<Not Speci", "ST-42",
          "Bitewings", "Teeth", "<None>", "ORIGINAL; PRIMARY", "Instance Number", "left side", "Who^Doctor"},
         {"Patient Name"},
         {}},
        {"separate information page", 0x1 | 0x10 | 0x40 | 0x20000 | 0x80000, FALSE, TRUE, 2,
         {"Patient Name", "Patient Other IDs", "Page 1 of 2"},
         {"Modality", "Study Instance UID", "SOP Instance UID"},
         {"Patient Name", "Patient Other ID", "Modality", "IO", "Study Instance UID",
          "1.2.826.0.1.3680043.9.7433.1.1", "SOP Instance UID", "1.2.826.0.1.3680043.9.7433.1.3"}},
    };
    const Ko::Dicom::Dataset jane = Load("jane.dcm");
    ASSERT_FALSE(!jane);
    auto image = Grey(200, 150);
    for (const Case& c : cases) {
        // A reference to the shared settings, not a copy, so the values stay for the next case.
        // That is why all three fields the table varies are written each time round.
        COPPPrintoutSettings& s = OPPPrintoutSettings();
        s.information = c.information;
        s.maskPatientIds = c.mask;
        s.separateInformationPage = c.separate;
        COPPPrintImage page;
        const std::string pdf = NewPdf();
        {
            // The device mode is declared before the device context that receives its address, so
            // it is destroyed after it. The block ends the context's life before the PDF is opened
            // for reading.
            OPPDeviceMode mode;
            CDC dc;
            // The third argument names the output file, which sends the page there instead of to a
            // queue.
            ASSERT_TRUE(dc.CreateDC("WINSPOOL", "Any", pdf.c_str(), &mode));
            ASSERT_TRUE(PrintSingleImagePage(&page, &dc, &jane, image.get(), "A message", 36))
                << c.name << ": " << OSPLastError.GetString();
        }
        ASSERT_EQ(Pages(pdf), c.pages) << c.name;
        const std::string first = Text(pdf, 1);
        EXPECT_TRUE(Has(first, "A message")) << c.name;
        for (const std::string& t : c.first)
            EXPECT_TRUE(Has(first, t)) << c.name << ": " << t << "\n" << first;
        for (const std::string& t : c.notFirst)
            EXPECT_FALSE(Has(first, t)) << c.name << ": " << t << "\n" << first;
        if (c.pages > 1) {
            const std::string second = Text(pdf, 2);
            for (const std::string& t : c.second)
                EXPECT_TRUE(Has(second, t)) << c.name << ": " << t << "\n" << second;
        }
    }
    COPPPrintImage page;
    // Without a dataset the call must return false, even though a page object and an image are
    // given.
    EXPECT_FALSE(PrintSingleImagePage(&page, nullptr, nullptr, image.get(), "", 36)) << "no image record";
}

// Checks tag expansion twice: first as plain text from ExpandPrintTags, then on a printed page,
// where the remaining tags are filled in.
TEST_F(PatientPrintout, HeaderAndFooterTags)
{
    COPPPrintoutSettings& s = OPPPrintoutSettings();
    s.signature = "Dr. Who, DDS";
    struct Case {
        // Tags this step does not handle must come through unchanged, such as <PAGEOFPAGE>. So
        // must percent signs: the %s%n in the last case would be altered if the text were used as
        // a printf format.
        const char* text;
        // <IMAGEMAG> itself stays in the text at this stage. With real size on, a note about
        // calibration is added after it; with real size off, nothing is added, whatever the
        // calibration.
        BOOL realSize;
        BOOL calibrated;
        const char* layout;
        std::string expected;
    } cases[] = {
        {"<SIGNATURE>|<LAYOUTNAME>", FALSE, FALSE, "Bitewings 4", "Dr. Who, DDS|Bitewings 4"},
        {"<IMAGEMAG>", FALSE, TRUE, "", "<IMAGEMAG>"},
        {"<IMAGEMAG>", TRUE, FALSE, "", "<IMAGEMAG> (Measurement not calibrated)"},
        {"<IMAGEMAG>", TRUE, TRUE, "", "<IMAGEMAG> (Calibrated)"},
        {"<PAGEOFPAGE> <PRINTEDDATE> <IMAGECOUNT>", TRUE, TRUE, "", "<PAGEOFPAGE> <PRINTEDDATE> <IMAGECOUNT>"},
        {"<USER> %s%n", FALSE, FALSE, "", std::string(OSPGetUserName().GetString()) + " %s%n"},
    };
    for (const Case& c : cases) {
        // Real size is read from the shared settings, while calibration and layout name are passed
        // as arguments.
        s.realSize = c.realSize;
        EXPECT_EQ(std::string(ExpandPrintTags(c.text, c.calibrated, c.layout).GetString()), c.expected) << c.text;
    }
    // Printed: the page fills <IMAGEMAG> in at print time.
    s.realSize = TRUE;
    // Two different footer slots are filled, so both must reach the page independently.
    s.singleFooter[0] = "<IMAGEMAG>";
    s.singleFooter[2] = "<SIGNATURE>";
    const Ko::Dicom::Dataset jane = Load("jane.dcm");
    auto image = Grey(100, 100);
    COPPPrintImage page;
    std::string pdf;
    {
        pdf = NewPdf();
        OPPDeviceMode mode;
        CDC dc;
        ASSERT_TRUE(dc.CreateDC("WINSPOOL", "Any", pdf.c_str(), &mode));
        ASSERT_TRUE(PrintSingleImagePage(&page, &dc, &jane, image.get(), "", 36));
    }
    const std::string text = Text(pdf);
    // The result of two steps: expansion adds "(Measurement not calibrated)" after the tag, then
    // printing replaces the tag with "Image printed real size".
    EXPECT_TRUE(Has(text, "Image printed real size (Measurement not calibrated)")) << text;
    EXPECT_TRUE(Has(text, "Dr. Who, DDS")) << text;
}

// The table fixes the order of the fallback: patient name, patient ID, other names, other IDs,
// then a fixed title. The fourth case shows the ID winning over other names, and the sixth shows
// other names winning over other IDs.
TEST_F(PatientPrintout, TitleFallsBackThroughThePatientsNames)
{
    struct Case {
        const char* name;
        const char* id;
        const char* otherNames;
        const char* otherIds;
        // Masking applies to titles taken from an ID. The fourth and fifth cases differ in this
        // flag alone and give 123456789 and *****6789; a name is shown in full even with masking
        // on.
        BOOL mask;
        const char* title;
    } cases[] = {
        {"Doe^Jane", "123456789", "", "", TRUE, "Doe, Jane"},
        {"Doe^Jane^Q", "", "", "", TRUE, "Doe, Jane Q"},
        {"", "", "Roe^John", "", TRUE, "Roe, John"},
        {"", "123456789", "Jane Doe", "", FALSE, "123456789"},
        {"", "123456789", "Jane Doe", "", TRUE, "*****6789"},
        {"", "", "Jane Doe", "555443333", TRUE, "Jane Doe"},
        {"", "", "", "555443333", TRUE, "*****3333"},
        {"", "", "", "", TRUE, "Patient Image Printout"},
    };
    for (const Case& c : cases) {
        CKoDicomInfoPatient& p = OPPPrintoutPatient();
        // The patient record is shared, so it is emptied first to keep anything from an earlier
        // case or test out of the fallback.
        p.Clear();
        p.name = c.name;
        p.id = c.id;
        p.otherNames = c.otherNames;
        p.otherIds = c.otherIds;
        OPPPrintoutSettings().maskPatientIds = c.mask;
        EXPECT_STREQ(GetPrintoutPatientTitle().GetString(), c.title);
    }
}

// Two images of one patient give a page titled with the name and no patient numbers. Two patients
// give the general title, a number for each and a summary line with name, ID and gender.
TEST_F(PatientPrintout, MultipleImagePagesForOneAndForSeveralPatients)
{
    struct Case {
        std::vector<const char*> files;
        std::vector<std::string> expected;
        // For one patient, the wording used for several must not appear. The case with two
        // patients has nothing to exclude.
        std::vector<std::string> absent;
    } cases[] = {
        {{"jane.dcm", "jane2.dcm"},
         {"Doe, Jane", "Page 1 of 1", "Patient Name", "Patient DOB/Age", "1.2.826.0.1.3680043.9.7433.1.3",
          "1.2.826.0.1.3680043.9.7433.1.4", "Acquisition Date", "2024/03/05 14:30", "Body Part", "JAW"},
         {"Multiple Patient", "Patient #1"}},
        {{"jane.dcm", "john.dcm"},
         {"Multiple Patient Image Printout", "Patient #1", "Patient #2", "Name(Doe, Jane); ID(123456789); Gender(F)",
          "Name(Roe, John); ID(987654321); Gender(M)", "Roe, John"},
         {}},
    };
    OPPPrintoutSettings().information = 0x40F | 0x800;
    for (const Case& c : cases) {
        CKoDicomImageWrapperList list;
        std::vector<uint64_t> frames;
        Fill(list, frames, c.files);
        COPPPrintMultipleImages page;
        const std::string pdf = NewPdf();
        {
            OPPDeviceMode mode;
            CDC dc;
            ASSERT_TRUE(dc.CreateDC("WINSPOOL", "Any", pdf.c_str(), &mode));
            // The page is set up from the list first, then gets its entries, and is printed last.
            ASSERT_TRUE(SetUpMultipleImagePage(&page, &dc, &list, "Several"));
            for (uint64_t frame : frames)
                ASSERT_TRUE(AddMultipleImageEntry(&page, &list, frame));
            // An unknown frame id is refused, and the page must remain usable: the Print that
            // follows still has to succeed with the entries already added.
            EXPECT_FALSE(AddMultipleImageEntry(&page, &list, 0xDEADBEEF)) << "an unknown frame";
            ASSERT_TRUE(page.Print(&dc, "QuillmossKRM"));
        }
        const std::string text = Text(pdf);
        for (const std::string& t : c.expected)
            EXPECT_TRUE(Has(text, t)) << t << "\n" << text;
        for (const std::string& t : c.absent)
            EXPECT_FALSE(Has(text, t)) << t << "\n" << text;
    }
    COPPPrintMultipleImages page;
    CKoDicomImageWrapperList empty;
    // An empty list and a null one are both refused at set-up, before an entry could be added.
    EXPECT_FALSE(SetUpMultipleImagePage(&page, nullptr, &empty, ""));
    EXPECT_FALSE(SetUpMultipleImagePage(&page, nullptr, nullptr, ""));
}

// Follows the same sequence as the page of multiple images: set up from the list, add the frames,
// print. Both images must fit on one sheet.
TEST_F(PatientPrintout, ContactSheetOfTheImages)
{
    CKoDicomImageWrapperList list;
    std::vector<uint64_t> frames;
    Fill(list, frames, {"jane.dcm", "jane2.dcm"});
    COPPPrintContactSheet page;
    const std::string pdf = NewPdf();
    {
        OPPDeviceMode mode;
        CDC dc;
        ASSERT_TRUE(dc.CreateDC("WINSPOOL", "Any", pdf.c_str(), &mode));
        ASSERT_TRUE(SetUpContactSheetPage(&page, &dc, &list, ""));
        for (uint64_t frame : frames)
            ASSERT_TRUE(AddContactSheetEntry(&page, &list, frame));
        ASSERT_TRUE(page.Print(&dc, "QuillmossKRM"));
    }
    EXPECT_EQ(Pages(pdf), 1);
    const std::string text = Text(pdf);
    for (const std::string t : {"Doe, Jane", "Contact Sheet", "Patient ID", "1.2.826.0.1.3680043.9.7433.1.4"})
        EXPECT_TRUE(Has(text, t)) << t << "\n" << text;
}

// The title masked, the bar code with the unmasked patient ID, in each style.
TEST_F(PatientPrintout, BarCodesCarryTheUnmaskedPatientId)
{
    QM_REQUIRE_PEER(qm::test::HaveTool("zbarimg") && qm::test::HaveTool("ZXingReader"), "zbarimg and ZXingReader");
    // The dataset is built in memory, so the test controls exactly which values the bar code can
    // carry. The name is left out here because it changes between the two printings below.
    Ko::Dicom::Dataset record;
    SetDicomString(record, 0x00100020, "123456789", TRUE);
    SetDicomString(record, 0x00100040, "F", TRUE);
    SetDicomString(record, 0x00100030, "19610402", TRUE);
    struct Case {
        OPPBarcodeStyle style;
        // The start of a shell command, completed with the path of the page image. For zbarimg,
        // all symbologies are disabled before Code 39 is enabled, so a misreading as another type
        // cannot pass.
        const char* reader;
        // DOE^JANE is encoded with the given name first. The two linear styles stop after the ID;
        // the PDF417 text goes on with gender and birth date. The quotes around the last one
        // belong to the output of ZXingReader.
        std::string expected;
    } cases[] = {
        {OPPBarcodeStyle::OneDHorizontal, "zbarimg -q --raw -Sdisable -Scode39.enable", "A1/JANE/DOE/123456789/\n"},
        {OPPBarcodeStyle::OneDVertical, "zbarimg -q --raw -Sdisable -Scode39.enable", "A1/JANE/DOE/123456789/\n"},
        {OPPBarcodeStyle::TwoD, "ZXingReader -format PDF417 -1", "\"A2/JANE/DOE/123456789/F/19610402/\""},
    };
    // A narrow image: the bar code at the right edge keeps its quiet zones.
    auto image = Grey(20, 200);
    // The record is shared by the styles and ends each round with the name set, so the name has to
    // be blanked again before the first printing of the next round.
    for (const Case& c : cases) {
        COPPPrintoutSettings& s = OPPPrintoutSettings();
        s.information = 0x2;
        s.maskPatientIds = TRUE;
        s.printBarcodes = TRUE;
        s.barcodeStyle = c.style;
        s.leftRightIndent = 0.5;
        s.topIndent = 0.5;
        COPPPrintImage page;
        const std::string pdf = NewPdf();
        {
            OPPDeviceMode mode;
            CDC dc;
            ASSERT_TRUE(dc.CreateDC("WINSPOOL", "Any", pdf.c_str(), &mode));
            // The name only in the bar code: the title shows the masked ID.
            SetDicomString(record, 0x00100010, "", TRUE);
            ASSERT_TRUE(PrintSingleImagePage(&page, &dc, &record, image.get(), "", 36));
        }
        const std::string text = Text(pdf);
        EXPECT_TRUE(Has(text, "*****6789")) << text;
        // The ID must not be readable as text, even though the bar code holds it in full. The
        // search is meaningful because *****6789 does not contain 123456789.
        EXPECT_FALSE(Has(text, "123456789")) << text;
        // Printed again with the name, for the bar code's name parts.
        SetDicomString(record, 0x00100010, "DOE^JANE", TRUE);
        const std::string named = NewPdf();
        {
            OPPDeviceMode mode;
            CDC dc;
            ASSERT_TRUE(dc.CreateDC("WINSPOOL", "Any", named.c_str(), &mode));
            ASSERT_TRUE(PrintSingleImagePage(&page, &dc, &record, image.get(), "", 36));
        }
        // A stem without extension: pdftoppm with -singlefile adds .png itself, which is why the
        // reader below is given the stem plus ".png".
        const std::string png = named + "-page";
        ASSERT_EQ(qm::test::Shell("pdftoppm -r 300 -png -singlefile " + qm::test::Quote(named) + " " +
                                  qm::test::Quote(png))
                      .status,
                  0);
        // The reader's error output is dropped inside the parentheses, so what is compared is its
        // normal output alone.
        const std::string read =
            qm::test::Shell("(" + std::string(c.reader) + " " + qm::test::Quote(png + ".png") + " 2>/dev/null)").output;
        // The expected text may stand anywhere in the output, as a reader can print more than the
        // content.
        EXPECT_NE(read.find(c.expected), std::string::npos) << static_cast<int>(c.style) << ": " << read;
    }
}

// The first block prints a single frame picked by id, the second a layout loaded from file. Both
// try the refused calls on the same device context first, so the page count of one also shows that
// a refusal leaves no page behind.
TEST_F(PatientPrintout, FramePagesAndLayoutPages)
{
    CKoDicomImageWrapperList list;
    std::vector<uint64_t> frames;
    Fill(list, frames, {"jane.dcm", "jane2.dcm"});
    // Expanded with the name of the loaded layout, this gives the "Layout Mixed study" looked for
    // at the end of the test.
    OPPPrintoutSettings().layoutFooter[0] = "Layout <LAYOUTNAME>";
    {
        COPPPrintImage page;
        const std::string pdf = NewPdf();
        {
            OPPDeviceMode mode;
            CDC dc;
            ASSERT_TRUE(dc.CreateDC("WINSPOOL", "Any", pdf.c_str(), &mode));
            EXPECT_FALSE(PrintFramePage(&page, &dc, &list, 0xDEADBEEF, "", 36)) << "an unknown frame";
            // frames[1] comes from jane2.dcm, as Fill keeps the order of the names, so the rows
            // must be those of the second file.
            ASSERT_TRUE(PrintFramePage(&page, &dc, &list, frames[1], "Second frame", 36));
        }
        EXPECT_EQ(Pages(pdf), 1);
        const std::string text = Text(pdf);
        EXPECT_TRUE(Has(text, "Second frame")) << text;
        EXPECT_TRUE(Has(text, "Acquisition Date")) << text;
        EXPECT_TRUE(Has(text, "<Not Speci")) << "jane2 has no acquisition date\n" << text;
    }
    {
        const std::string script = std::string(QM_SOURCE_DIR) + "/print_layout/model/tests/data/pil_files.py";
        // Writes the layout files into the test's own folder, so this has to run before the load
        // below.
        ASSERT_EQ(qm::test::Shell("python3 " + qm::test::Quote(script) + " " + qm::test::Quote(m_data.path())).status, 0);
        COPPPrintImageLayout layout;
        ASSERT_TRUE(layout.LoadFromFile(CString((m_data.path() / "layout_v4.pil").string().c_str())));
        const std::string pdf = NewPdf();
        {
            OPPDeviceMode mode;
            CDC dc;
            ASSERT_TRUE(dc.CreateDC("WINSPOOL", "Any", pdf.c_str(), &mode));
            CKoDicomImageWrapperList empty;
            // A missing layout and an empty image list each make the call fail; the valid call
            // after them must still work on the same context.
            EXPECT_FALSE(PrintLayoutPage(nullptr, &dc, &list, ""));
            EXPECT_FALSE(PrintLayoutPage(&layout, &dc, &empty, ""));
            ASSERT_TRUE(PrintLayoutPage(&layout, &dc, &list, "On a layout"));
        }
        EXPECT_EQ(Pages(pdf), 1);
        const std::string text = Text(pdf);
        for (const std::string t : {"Doe, Jane", "Mixed study", "Layout Mixed study", "On a layout", "Patient Name"})
            EXPECT_TRUE(Has(text, t)) << t << "\n" << text;
    }
}

// The rows of a raster region holding pixels of a kind, top and bottom (-1
// when none).
std::pair<int, int> RowsWhere(const QImage& raster, const QRect& region, const std::function<bool(QRgb)>& is)
{
    int top = -1, bottom = -1;
    // The region is clipped to the raster, so one reaching past an edge is harmless. QRect's
    // bottom() and right() are the last row and column inside the rectangle, hence the <=
    // comparisons.
    for (int y = std::max(0, region.top()); y <= std::min(raster.height() - 1, region.bottom()); ++y)
        for (int x = std::max(0, region.left()); x <= std::min(raster.width() - 1, region.right()); ++x)
            if (is(raster.pixel(x, y))) {
                // The first matching row fixes the top, and later ones move the bottom. One pixel
                // is enough for a row, so the rest of it is skipped. Matches in rows 5, 6 and 9
                // give {5, 9}: gaps are not reported.
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return {top, bottom};
}

// The three tests leave gaps between their ranges, so no pixel belongs to two kinds: text is below
// 100 in each channel, the box above 230, and the image from 105 to 151.
bool IsLabelText(QRgb p) { return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100; }
bool IsLabelBox(QRgb p) { return qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230; }
bool IsImageGrey(QRgb p) { return std::abs(qRed(p) - 128) < 24 && std::abs(qGreen(p) - 128) < 24 && std::abs(qBlue(p) - 128) < 24; }

// With "Print images labels", a measurement prints with its length text
// whole inside its white box at both print resolutions: the box and the
// text have the heights the screen draws them with, scaled as the image is.
TEST_F(PatientPrintout, AMeasurementPrintsItsWholeTextInItsBoxAt300And600Dpi)
{
    constexpr int kWidth = 400, kHeight = 200;
    CKoDicomImageWrapperList list;
    std::vector<uint64_t> frames;
    Fill(list, frames, {"jane.dcm"});
    CKoDicomImageWrapper* wrapper = list.GetAt(0);
    // Replaces the small image from Fill with one large enough for the label. The frame id is then
    // read again, because the one Fill stored was for the earlier image.
    ASSERT_TRUE(wrapper->SetImage(Grey(kWidth, kHeight).release(), 0));
    frames[0] = wrapper->GetFrameId(0);
    auto* label = new CLabelMeasurement;
    label->SetResolution(100, 100);
    label->SetCalibration(1.0);
    label->SetPoints(CPoint(50, 100), {0, 300}, {0, 0});
    label->Type().showTotal = 1;
    // The screen's drawing at zoom 1 over the same grey.
    QImage screen(kWidth, kHeight, QImage::Format_RGB32);
    screen.fill(QColor(128, 128, 128));
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        // The context draws straight into the QImage. It is detached before the context is
        // destroyed and before the pixels are examined.
        dc.AttachImage(&screen);
        label->Draw(&dc, 0, 0, 1.0);
        dc.DetachImage();
    }
    // Covers x from 120 to 279 and y from 60 to 139, centred on (200, 100). The same rectangle is
    // later scaled to the printed page, so screen and print are measured over the same part of the
    // image.
    const QRect around(120, 60, 160, 80);
    const auto screenBox = RowsWhere(screen, around, IsLabelBox), screenText = RowsWhere(screen, around, IsLabelText);
    // The screen drawing is the yardstick, so it has to qualify first: text was found, and it lies
    // strictly between the top and bottom rows of its box.
    ASSERT_GE(screenText.first, 0);
    ASSERT_GT(screenText.first, screenBox.first);
    ASSERT_LT(screenText.second, screenBox.second);
    {
        CLabelManagerImg labels;
        ASSERT_TRUE(labels.AddLabel(label));
        UINT size = 0;
        // The labels are turned into bytes and stored with the image, so printing gets them from
        // the image's data and not from the label object drawn above. SaveLabels reports the
        // length through its argument, which has to be set before SetImageLabelData uses it.
        const std::unique_ptr<BYTE[]> blob = labels.SaveLabels(size);
        ASSERT_TRUE(blob && SetImageLabelData(*wrapper, blob.get(), size));
    }
    OPPPrintoutSettings().printImageLabels = TRUE;
    // Printed as a clinic prints: to a CUPS queue, whose job (the PDF the
    // program sent) is rasterised.
    QM_REQUIRE_PEER(qm::test::CupsQueue::Available(), "cupsd and lpadmin");
    qm::test::CupsQueue cups;
    ASSERT_TRUE(cups.Started()) << cups.ErrorLog();
    ASSERT_TRUE(cups.AddQueue("Labels"));
    for (const uint32_t dpi : {300u, 600u}) {
        // Adds the resolution to any failure message in this round.
        SCOPED_TRACE(dpi);
        COPPPrintImage page;
        // The queue's job file has the same path in both rounds. Removing it keeps the wait below
        // from accepting the 300 dpi job as the 600 dpi one.
        std::filesystem::remove(cups.JobFile("Labels"));
        {
            OPPDeviceMode mode;
            mode.resolution = dpi;
            CDC dc;
            // No output file is given here, so the page goes to the named queue.
            ASSERT_TRUE(dc.CreateDC("WINSPOOL", "Labels", nullptr, &mode));
            ASSERT_TRUE(PrintFramePage(&page, &dc, &list, frames[0], "", 36));
        }
        // Checks the PDF signature at the start of the job. If no job arrives, the string is empty
        // and the comparison fails too.
        ASSERT_EQ(cups.WaitForJob("Labels").substr(0, 5), "%PDF-") << cups.ErrorLog();
        const std::string pdf = NewPdf();
        // The copy is needed because the next round deletes the job file.
        std::filesystem::copy_file(cups.JobFile("Labels"), pdf);
        const QImage raster = Raster(pdf);
        ASSERT_FALSE(raster.isNull());
        // The printed image: the rows mostly grey (anti-aliased text is
        // grey at its edges too), and the grey run across its middle row.
        int top = -1;
        // Every fourth pixel is sampled, and a row counts once the grey samples stand for over
        // half its width. In a raster 2000 pixels wide, 500 are sampled and at least 251 must be
        // grey. Stray grey pixels at the edges of letters do not reach that.
        for (int y = 0; y < raster.height() && top < 0; ++y) {
            int grey = 0;
            for (int x = 0; x < raster.width(); x += 4)
                grey += IsImageGrey(raster.pixel(x, y)) ? 1 : 0;
            if (grey * 4 > raster.width() / 2)
                top = y;
        }
        ASSERT_GE(top, 0);
        int left = raster.width(), right = -1;
        // The row two below the top is scanned, which avoids a blended edge row. The outermost
        // grey pixels give the left and right sides of the image.
        for (int x = 0; x < raster.width(); ++x)
            if (IsImageGrey(raster.pixel(x, top + 2))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        ASSERT_GT(right, left);
        // Raster pixels per image pixel, counting both end columns. A grey run of 1600 pixels
        // gives 1600 / 400 = 4, and the region then starts 480 pixels right of the image's left
        // side.
        const double scale = double(right - left + 1) / kWidth;
        const QRect printed(left + int(around.left() * scale), top + int(around.top() * scale),
                            int(around.width() * scale), int(around.height() * scale));
        const auto box = RowsWhere(raster, printed, IsLabelBox), text = RowsWhere(raster, printed, IsLabelText);
        ASSERT_GE(text.first, 0);
        // The whole text lies inside its box.
        EXPECT_GT(text.first, box.first);
        EXPECT_LT(text.second, box.second);
        // Allows two image pixels plus two raster pixels for rounding and smoothing: at a scale of
        // 4, that is 10 raster pixels.
        const double tolerance = 2 * scale + 2;
        // Beyond lying inside the box, both heights must match the screen's once scaled, so a box
        // and text that shrink or grow together are caught as well.
        EXPECT_NEAR(box.second - box.first, (screenBox.second - screenBox.first) * scale, tolerance);
        EXPECT_NEAR(text.second - text.first, (screenText.second - screenText.first) * scale, tolerance);
    }
}

TEST_F(PatientPrintout, ServerAndRevisionRows)
{
    CKoDicomServerEntry pacs;
    pacs.m_name = "PACS-1";
    pacs.m_serverAeTitle = "PACSAE";
    pacs.m_host = "127.0.0.1";
    pacs.m_port = 11112;
    // The server list is shared, so the entry may already be there; either a successful add or a
    // name that can be found will do.
    ASSERT_TRUE(theDicomServers().Add(pacs, FALSE, FALSE) || theDicomServers().FindByName("PACS-1") != nullptr);
    CKoDicomImageWrapperList list;
    std::vector<uint64_t> frames;
    Fill(list, frames, {"jane.dcm", "jane2.dcm"});
    // The source name links an image to a server entry. PACS-1 is found and prints its AE title,
    // address and port; the second image's name has no entry, so its row shows <Unknown>.
    list.GetAt(0)->sourceName = "PACS-1";
    list.GetAt(1)->sourceName = "Elsewhere";
    Ko::Dicom::Dataset item(nullptr);  // a new revision item in the image's record
    // Records on the first image that alice replaced the patient name Old^Name. The revision rows
    // are expected on that image's page, with the date, user and original value.
    ASSERT_TRUE(RecordPreviousValue(*list.GetAt(0), "alice", COleDateTime(2024, 3, 6, 10, 0, 0), 0x00100010,
                                    "Old^Name", item));
    OPPPrintoutSettings().information = OPP_PRINT_SERVER | OPP_PRINT_REVISIONS;
    struct Case {
        // An index into frames, and so also into the files given to Fill.
        int frame;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {"Server", "PACS-1 AE(PACSAE) IP(127.0.0.1 port 11112)", "Revisions", "2024/03/06", "User(alice)",
             "OriginalValue(Old^Name)"}},
        {1, {"Server", "<Unknown>"}},
    };
    for (const Case& c : cases) {
        COPPPrintImage page;
        const std::string pdf = NewPdf();
        {
            OPPDeviceMode mode;
            CDC dc;
            ASSERT_TRUE(dc.CreateDC("WINSPOOL", "Any", pdf.c_str(), &mode));
            ASSERT_TRUE(PrintFramePage(&page, &dc, &list, frames[c.frame], "", 36));
        }
        const std::string text = Text(pdf);
        for (const std::string& t : c.expected)
            EXPECT_TRUE(Has(text, t)) << t << "\n" << text;
    }
}

// Prints nothing and needs no datasets, so it does without the fixture. It checks how stored
// choices become print settings.
TEST(PrintoutSettings, ReadFromTheConfiguration)
{
    struct Case {
        // Together these two choose the bar code style: 1 and 1 give the two-dimensional one, 0
        // and 1 the vertical, 0 and 0 the horizontal.
        int32_t first, second;
        int32_t coverage, size;
        OPPBarcodeStyle style;
        // The coverage after limiting: 83 is kept, 10 is raised to 25 and 95 is lowered to 90.
        uint32_t storedCoverage;
        BOOL realSize;
    } cases[] = {
        {1, 1, 83, 0, OPPBarcodeStyle::TwoD, 83, FALSE},
        {0, 1, 10, 1, OPPBarcodeStyle::OneDVertical, 25, TRUE},
        {0, 0, 95, 0, OPPBarcodeStyle::OneDHorizontal, 90, FALSE},
    };
    // Copies just the fields part of the configuration object, to be put back at the end.
    const CProgramConfigurationFields saved = theConfiguration;
    for (const Case& c : cases) {
        theConfiguration.m_printFirstRadioChoice = c.first;
        theConfiguration.m_printPageOption = c.second;
        theConfiguration.m_printExtendedValue = c.coverage;
        theConfiguration.m_printExtendedOption = c.size;
        // Three different values show that no two indents are swapped. They are exact in binary,
        // so comparing with EXPECT_EQ is sound.
        theConfiguration.m_printIndent1 = 0.25;
        theConfiguration.m_printIndent2 = 0.5;
        theConfiguration.m_printIndent3 = 0.75;
        theConfiguration.m_printMaskPatientIds = 1;
        theConfiguration.m_layoutFooterLeft = "<LAYOUTNAME>";
        const COPPPrintoutSettings s = OPPPrintoutSettingsFromConfiguration();
        EXPECT_EQ(s.barcodeStyle, c.style) << c.first << c.second;
        EXPECT_EQ(s.minimumCoverage, c.storedCoverage);
        EXPECT_EQ(s.realSize, c.realSize);
        EXPECT_EQ(s.leftRightIndent, 0.25);
        EXPECT_EQ(s.topIndent, 0.5);
        EXPECT_EQ(s.bottomIndent, 0.75);
        EXPECT_TRUE(s.maskPatientIds);
        EXPECT_STREQ(s.layoutFooter[0].GetString(), "<LAYOUTNAME>");
    }
    // The cast selects the assignment of the base class, so the saved fields are restored and the
    // rest of the configuration object is left alone.
    static_cast<CProgramConfigurationFields&>(theConfiguration) = saved;
}

}  // namespace
}  // namespace patient_printout_test
