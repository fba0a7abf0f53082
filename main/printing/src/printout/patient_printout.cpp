/*
 * Builds and prints patient pages from images and their DICOM records: one image, a layout,
 * several images or a contact sheet, with patient rows, headers, footers and an optional bar code.
 * The settings and the printout patient are shared objects that the helpers read directly, so a
 * page setup refills the patient before it makes titles, tags or rows. Single image and layout
 * pages are set up and printed in one call. The multiple-image page and the contact sheet are set
 * up first and get their images afterwards, one call an image. Bar code and layout drawing are
 * page callbacks that read the shared state when they run.
 */
#include "printing/patient_printout.h"

#include <algorithm>
#include <memory>

#include "annotations/label_manager.h"
#include "configuration/program_configuration.h"
#include "controls/teeth_selection_functions.h"
#include "databases/calibrations_database.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/revision_history.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/server_list.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/person_names.h"
#include "dicom_adapters/teeth_coding.h"
#include "imaging/image.h"
#include "platform/ole_date_time.h"
#include "platform/ui/cursor.h"
#include "printing/bar_code_39.h"
#include "printing/bar_code_pdf417.h"
#include "printing/print_contact_sheet.h"
#include "printing/print_image.h"
#include "printing/print_multiple_images.h"
#include "print_layout/print_image_layout.h"
#include "printing/replaceable_strings.h"
#include "utility_ui/font_sizes.h"
#include "utility/id_masker.h"
#include "utility/string_functions_replace.h"
#include "utility/translator.h"

namespace {

const char kNotSpecified[] = "<Not Specified>";
const char kNone[] = "<None>";
const char kDocumentName[] = "QuillmossKRM";

// Returns the shared object itself, not a copy, so a changed setting counts from the next read on.
COPPPrintoutSettings& Settings() { return OPPPrintoutSettings(); }

// The comparison with 0 comes before the conversion to BOOL: BOOL has 32 bits, so a flag above bit
// 31, such as 1 << 40, would be cut to 0 if the masked value were returned directly.
BOOL Has(uint64_t flag) { return (Settings().information & flag) != 0; }

// Only the placeholder is translated. The value comes from a record and passes through as it is.
CString Or(const CString& value, const char* empty) { return value.IsEmpty() ? OSPTranslate(empty) : value; }

// An empty ID stays empty, so that Or can still put its placeholder there.
CString Masked(const CString& id)
{
    if (!Settings().maskPatientIds || id.IsEmpty())
        return id;
    // Masked whatever the masker's own switch says: the printing setting decides.
    COSPIDMasker masker = OSPGetIDMasker();
    // Switched on in the local masker, so the one OSPGetIDMasker hands out keeps its own switch.
    masker.SetEnabled(TRUE);
    return masker.MaskIDsInText(id.GetString());
}

// A date of 0 means "no date" and gives an empty string, which Or turns into a placeholder.
// Without the test a missing date would print as 1899/12/30, the zero day of OLE dates.
CString PatientPrintoutFormatDate(DATE date, const char* pattern)
{
    return date == 0 ? CString() : COleDateTime(date).Format(pattern);
}

CString DateAndTime(const Ko::Dicom::Dataset& record, uint32_t dateTag, uint32_t timeTag)
{
    // The date and time elements are joined into one DATE, and a result of 0 ends as the
    // placeholder.
    const DATE when = GetElementDateAndTime(record.GetElement(dateTag), record.GetElement(timeTag));
    return Or(PatientPrintoutFormatDate(when, "%Y/%m/%d %H:%M"), kNotSpecified);
}

CString Tag(const Ko::Dicom::Dataset& record, uint32_t tag, const char* empty, BOOL allValues = FALSE)
{
    // The separator is passed in any case; callers set allValues for the study description, the
    // image type and the image comments.
    return Or(GetDicomString(record, tag, allValues, "; "), empty);
}

CString Species(const CKoDicomInfoPatient& patient)
{
    // Both a missing species and a code without a group name end as the placeholder.
    return Or(patient.species.IsEmpty() ? CString() : GetSpeciesGroupName(patient.species.GetString()), kNone);
}

CString Breed(const CKoDicomInfoPatient& patient)
{
    // The entry may be null for two reasons, no breed in the record or a code the lookup does not
    // find, and both print the same placeholder.
    const DicomCodeEntry* entry = patient.breed.IsEmpty() ? nullptr : FindBreedEntryByCode(patient.breed.GetString());
    return Or(entry != nullptr ? CString(entry->description) : CString(), kNone);
}

CString Teeth(const Ko::Dicom::Dataset& record)
{
    const tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(record);
    CString text;
    // With no tooth of either set selected the description is not asked for, and the empty text
    // becomes the placeholder.
    if (teeth.adultTeeth != 0 || teeth.deciduousTeeth != 0)
        OSPGetTeethDescription(text, &teeth, "", "");
    return Or(text, kNone);
}

// The image's source server as the server list knows it.
CString Server(const CString& sourceName)
{
    // An empty name means that no source was given, which is the case for pages printed through
    // PrintSingleImagePage. A name that the server list does not hold is told apart below as
    // unknown.
    if (sourceName.IsEmpty())
        return OSPTranslate(kNotSpecified);
    const CKoDicomServerEntry* server = theDicomServers().FindByName(sourceName.GetString());
    if (server == nullptr)
        return OSPTranslate("<Unknown>");
    CString text;
    // The format is translated, so a translation has to keep three %s and one %lu in this order.
    // The port is cast because variable arguments are not converted to fit the format.
    text.Format(OSPTranslateFormat("%s  AE(%s)  IP(%s port %lu)").GetString(), server->m_name.GetString(),
                server->m_serverAeTitle.GetString(), server->m_host.GetString(),
                static_cast<unsigned long>(server->m_port));
    return text;
}

// One line a revision entry; false when the revisions cannot be read.
bool Revisions(const Ko::Dicom::Dataset& record, CString* text)
{
    CKoDicomRevisionArray entries;
    // The collected entries serve only as a test that the revisions can be read; the text is then
    // made from the record itself. On false the caller's text is left untouched.
    if (!CollectAllRevisions(record, entries))
        return false;
    *text = FormatRevisionAudit(record, "\n", Ko::Dicom::Dataset(nullptr));
    return true;
}

// A row of the information table: which flag, the label, and where it goes
// on a single image page.
enum class Target { Both, Separate };

// The patient rows, in their order, from the printout patient record.
struct PatientRow {
    // One OPP_PRINT_ bit: it decides through Has whether the row prints and selects the value in
    // PatientValue.
    uint64_t flag;
    const char* label;
    const char* separateLabel;  // on the information page
};

// The array order is the print order. A new row also needs a case in PatientValue, or it prints
// its label with an empty value.
const PatientRow kPatientRows[] = {
    {OPP_PRINT_PATIENT_NAME, "Patient Name", "Patient Name"},
    {OPP_PRINT_PATIENT_ID, "Patient ID", "Patient ID"},
    {OPP_PRINT_PATIENT_GENDER, "Patient Gender", "Patient Gender"},
    {OPP_PRINT_PATIENT_DOB_AGE, "Patient DOB/Age", "Patient DOB/Age"},
    {OPP_PRINT_PATIENT_OTHER_IDS, "Patient Other IDs", "Patient Other ID"},
    {OPP_PRINT_SPECIES, "Patient Species", "Patient Species"},
    {OPP_PRINT_BREED, "Patient Species Breed", "Patient Species Breed"},
};

// The value of a patient row; the age text differs by page kind.
CString PatientValue(uint64_t flag, const CKoDicomInfoPatient& patient, const CString& age)
{
    switch (flag) {
    case OPP_PRINT_PATIENT_NAME:
        return Or(FormatPersonNameForReading(patient.name.GetString()), kNotSpecified);
    case OPP_PRINT_PATIENT_ID:
        return Or(Masked(patient.id), kNotSpecified);
    case OPP_PRINT_PATIENT_GENDER:
        return Or(patient.sex, kNotSpecified);
    case OPP_PRINT_PATIENT_DOB_AGE: {
        // Without a birth date the age has no meaning either, so the placeholder replaces both and
        // the passed age is ignored.
        if (patient.birthDateTime == 0)
            return OSPTranslate(kNotSpecified);
        // A patient born 1961/04/02 with the age text "63" prints as "1961/04/02  (63)".
        return PatientPrintoutFormatDate(patient.birthDateTime, "%Y/%m/%d") + "  (" + age + ")";
    }
    case OPP_PRINT_PATIENT_OTHER_IDS:
        return Or(Masked(patient.otherIds), kNone);
    case OPP_PRINT_SPECIES:
        return Species(patient);
    case OPP_PRINT_BREED:
        return Breed(patient);
    // Not reached with the flags of kPatientRows.
    default:
        return CString();
    }
}

CString YearsText(const CKoDicomInfoPatient& patient)
{
    CString years;
    // Clamped before the cast: a negative age, such as -1, would turn into a huge unsigned number,
    // and prints as 0 instead.
    years.Format("%lu", static_cast<unsigned long>(std::max(0, patient.GetAgeInYears())));
    return years;
}

// Left and right share one indent. The indents are in inches, as DrawPatientBarcode converts the
// same values from inches to place the bar code.
void SetUpCommon(COPPPrintPageFrame* page)
{
    const COPPPrintoutSettings& s = Settings();
    page->SetCenterMarks(s.centerMarks ? 1 : 0);
    page->SetLeftMargin(s.leftRightIndent);
    page->SetRightMargin(s.leftRightIndent);
    page->SetTopMargin(s.topIndent);
    page->SetBottomMargin(s.bottomIndent);
}

// The footer is taken as a reference to an array of exactly three strings (left, centre, right),
// so an array of another size does not compile. The tags are expanded here and not at print time,
// so the settings must be in place before the call.
void SetHeaderAndFooter(COPPPrintPageFrame* page, const CString (&footer)[3], BOOL calibrated, const char* layout)
{
    const COPPPrintoutSettings& s = Settings();
    // An empty face name means that no font is chosen, and the page keeps the one it has. The
    // footer font below follows the same rule.
    if (s.headerFont.lfFaceName[0] != '\0')
        page->SetSubtitleFont(s.headerFont);
    page->SetSubtitleLeft(ExpandPrintTags(s.headerLeft.GetString(), calibrated, layout).GetString());
    page->SetSubtitleRight(ExpandPrintTags(s.headerRight.GetString(), calibrated, layout).GetString());
    if (s.footerFont.lfFaceName[0] != '\0')
        page->SetFooterFont(s.footerFont);
    page->SetFooterLeft(ExpandPrintTags(footer[0].GetString(), calibrated, layout).GetString());
    page->SetFooterCenter(ExpandPrintTags(footer[1].GetString(), calibrated, layout).GetString());
    page->SetFooterRight(ExpandPrintTags(footer[2].GetString(), calibrated, layout).GetString());
}

void SetShrinking(COPPPrintPageFrame* page)
{
    page->SetShrinkRowFonts(Settings().fitTextFont);
    page->SetShrinkCommentFont(Settings().fitTextFont);
}

CString GroupTitle(const CKoDicomImageWrapperList* list)
{
    // For a single patient the title comes from the shared patient, which must already be filled
    // from this same list.
    return list->HasMultiplePatients(FALSE) ? OSPTranslate("Multiple Patient Image Printout")
                                            : GetPrintoutPatientTitle();
}

// What the multiple-image page and the contact sheet set up alike: the list's
// patient for the tags, the common settings, the comment, shrinking and the
// group title.
void SetUpGroupPage(COPPPrintPageFrame* page, const CKoDicomImageWrapperList* list, const char* message)
{
    // Cleared first so that nothing of the previous printout's patient remains. It has to be
    // filled before GroupTitle reads it at the end of this function, and AddGroupRows and the bar
    // code read it later.
    CKoDicomInfoPatient& patient = OPPPrintoutPatient();
    patient.Clear();
    patient.FillFromWrappers(list, FALSE);
    SetUpCommon(page);
    page->SetComment(message);
    SetShrinking(page);
    page->SetTitleLeft(GroupTitle(list).GetString());
}

// The page rows of the pages of several images.
template <typename Page>
void AddGroupRows(Page* page, const CKoDicomImageWrapperList* list)
{
    // One patient gets a row for each enabled field. Several patients get one row each, with the
    // enabled fields joined into a single text.
    if (!list->HasMultiplePatients(FALSE)) {
        const CKoDicomInfoPatient& patient = OPPPrintoutPatient();
        for (const PatientRow& row : kPatientRows)
            if (Has(row.flag))
                page->AddTaggedText(OSPTranslate(row.label).GetString(),
                                    PatientValue(row.flag, patient, YearsText(patient)).GetString());
        return;
    }
    CKoDicomInfoPatientList patients;
    patients.AddFromWrappers(list);
    // The list has images, but no patient came out of them; the row says so instead of leaving the
    // page without patient data.
    if (patients.GetCount() == 0) {
        page->AddTaggedText(OSPTranslate("Patients in image group").GetString(),
                            OSPTranslate("<Could not be determined>").GetString());
        return;
    }
    for (INT_PTR k = 0; k < patients.GetCount(); ++k) {
        const CKoDicomInfoPatient& p = *patients.GetAt(k);
        CStringArray parts;
        // Unlike the rows of a single patient, an empty value is left out here and gets no
        // placeholder, which keeps the joined line short. "ID(%s)" with the value 12345 adds
        // "ID(12345)".
        auto part = [&](uint64_t flag, const char* format, const CString& value) {
            if (Has(flag) && !value.IsEmpty()) {
                CString text = OSPTranslateFormat(format);
                // The value is substituted, never read as a format.
                OSPReplaceAll(&text, "%s", value.GetString());
                parts.Add(text);
            }
        };
        part(OPP_PRINT_PATIENT_NAME, "Name(%s)", FormatPersonNameForReading(p.name.GetString()));
        part(OPP_PRINT_PATIENT_ID, "ID(%s)", Masked(p.id));
        part(OPP_PRINT_PATIENT_GENDER, "Gender(%s)", p.sex);
        // The flag is tested here as well because the age is added to parts directly, past the
        // test in part. Without a birth date both DOB and age are left out.
        if (Has(OPP_PRINT_PATIENT_DOB_AGE) && p.birthDateTime != 0) {
            part(OPP_PRINT_PATIENT_DOB_AGE, "DOB(%s)", PatientPrintoutFormatDate(p.birthDateTime, "%Y/%m/%d"));
            CString age;
            // The age is a number and goes through a real format, so the %lu must survive
            // translation. The clamp keeps a negative age from printing as a huge number.
            age.Format(OSPTranslateFormat("Age(%lu)").GetString(),
                       static_cast<unsigned long>(std::max(0, p.GetAgeInYears())));
            parts.Add(age);
        }
        part(OPP_PRINT_PATIENT_OTHER_IDS, "OtherID(%s)", Masked(p.otherIds));
        part(OPP_PRINT_SPECIES, "Species(%s)", p.species.IsEmpty() ? CString() : GetSpeciesGroupName(p.species));
        const DicomCodeEntry* breed = p.breed.IsEmpty() ? nullptr : FindBreedEntryByCode(p.breed.GetString());
        part(OPP_PRINT_BREED, "Breed(%s)", breed != nullptr ? CString(breed->description) : CString());
        CString value;
        // The separator goes before all parts but the first: "Name(A)" and "ID(7)" give "Name(A);
        // ID(7)". With no parts the value is empty, and the patient still gets a numbered row.
        for (INT_PTR i = 0; i < parts.GetSize(); ++i)
            value += (i > 0 ? "; " : "") + parts[i];
        CString label;
        // Numbered from 1 in list order, so k = 0 prints as "Patient #1".
        label.Format(OSPTranslateFormat("Patient #%lu").GetString(), static_cast<unsigned long>(k + 1));
        page->AddTaggedText(label.GetString(), value.GetString());
    }
}

// The frame's wrapper and image; false when either is missing.
bool FindFrame(const CKoDicomImageWrapperList* list, uint64_t frameKey, CKoDicomImageWrapper** wrapper,
               COIPImage** image)
{
    *wrapper = list->FindByFrameId(frameKey);
    // The out parameter is already null here, so a caller must not use the wrapper after a false
    // return.
    if (*wrapper == nullptr)
        return false;
    // The image is written only on a match, so callers have to pass it in as null; otherwise the
    // test below would take an old pointer for a find. Should a key occur twice in a wrapper, the
    // last frame wins.
    for (INT_PTR i = 0; i < (*wrapper)->GetFrameCount(); ++i)
        if ((*wrapper)->GetFrameId(i) == frameKey)
            *image = (*wrapper)->GetFrameImage(i);
    return *image != nullptr;
}

// With "Print images labels": a copy of the frame's image with the labels
// of the wrapper's record drawn in, owned by the caller; null when the
// setting is off or the copy cannot be made.
COIPImage* LabelledCopy(const Ko::Dicom::Dataset& record, const COIPImage* image)
{
    // Null therefore has two meanings, setting off or copy failed. A caller that must tell them
    // apart tests the setting again.
    if (!Settings().printImageLabels || image == nullptr)
        return nullptr;
    // The labels are drawn into the pixels, so they go into a copy and the list's own image stays
    // unmarked.
    COIPImage* copy = image->Clone(TRUE);
    if (copy == nullptr)
        return nullptr;
    CLabelManagerImg labels;
    LoadImageLabels(record, labels);
    // The pointer is passed by address and may be exchanged by the call, so the value returned is
    // the one copy holds afterwards.
    labels.RenderIntoImage(&copy, nullptr);
    return copy;
}

// The layout drawn into the image area of a layout page; set for the print.
COPPPrintImageLayout* g_printedLayout = nullptr;

// The callback gets no layout among its arguments and takes it from g_printedLayout, which
// PrintLayoutPage sets. Outside a layout print the pointer is null and nothing is drawn. One
// pointer also means one layout print at a time.
void DrawLayoutArea(COPPPrintImage*, CDC* dc, const CRect& area, uint32_t)
{
    if (g_printedLayout != nullptr)
        g_printedLayout->Draw(dc, area, COPPPrintImageLayout::DrawContentView);
}

}  // namespace

COPPPrintoutSettings& OPPPrintoutSettings()
{
    // Created on the first call and kept until the program ends, so references to it stay valid.
    static COPPPrintoutSettings settings;
    return settings;
}

// Builds a separate value and leaves the shared settings alone; they change only when a caller
// stores the result in OPPPrintoutSettings().
COPPPrintoutSettings OPPPrintoutSettingsFromConfiguration()
{
    const CProgramConfiguration& c = theConfiguration;
    COPPPrintoutSettings s;
    s.maskPatientIds = c.m_printMaskPatientIds != 0;
    s.separateInformationPage = c.m_printInformationOnSeparatePage != 0;
    s.fitTextFont = c.m_printAdjustFontToFit != 0;
    s.centerMarks = c.m_printCentreMarks != 0;
    s.printBarcodes = c.m_printBarcodes != 0;
    // The print page's two bar code options: 2D first, else vertical.
    s.barcodeStyle = c.m_printFirstRadioChoice != 0 ? OPPBarcodeStyle::TwoD
                     : c.m_printPageOption != 0     ? OPPBarcodeStyle::OneDVertical
                                                    : OPPBarcodeStyle::OneDHorizontal;
    // The single image printing page: the coverage and the print size.
    s.minimumCoverage = static_cast<uint32_t>(std::clamp(c.m_printExtendedValue, 25, 90));
    s.realSize = c.m_printExtendedOption != 0;
    s.leftRightIndent = c.m_printIndent1;
    s.topIndent = c.m_printIndent2;
    s.bottomIndent = c.m_printIndent3;
    s.information = static_cast<uint64_t>(c.m_printInformationMask);
    s.headerLeft = c.m_headerLeft;
    s.headerRight = c.m_headerRight;
    // Configurations saved by earlier versions hold the default header with
    // its closing quote missing; that one text prints as the default reads now.
    if (s.headerRight == "Printed from '<COMPUTERNAME>' by '<USER>")
        s.headerRight += "'";
    // Index 0 is left, 1 middle and 2 right, the order in which SetHeaderAndFooter reads all four
    // footers.
    s.singleFooter[0] = c.m_singleFooterLeft;
    s.singleFooter[1] = c.m_singleFooterMiddle;
    s.singleFooter[2] = c.m_singleFooterRight;
    s.multipleFooter[0] = c.m_multipleFooterLeft;
    s.multipleFooter[1] = c.m_multipleFooterMiddle;
    s.multipleFooter[2] = c.m_multipleFooterRight;
    s.contactFooter[0] = c.m_contactFooterLeft;
    s.contactFooter[1] = c.m_contactFooterMiddle;
    s.contactFooter[2] = c.m_contactFooterRight;
    s.layoutFooter[0] = c.m_layoutFooterLeft;
    s.layoutFooter[1] = c.m_layoutFooterMiddle;
    s.layoutFooter[2] = c.m_layoutFooterRight;
    s.headerFont = c.m_headerFont;
    s.footerFont = c.m_footerFont;
    s.signature = c.m_printSignature;
    return s;
}

// A single record serves all printouts: each page setup overwrites it, and titles, rows and the
// bar code read it. Setting up a second printout before the first has printed would put the second
// patient into the first one's bar code.
CKoDicomInfoPatient& OPPPrintoutPatient()
{
    static CKoDicomInfoPatient patient;
    return patient;
}

// The replacements run one after another, so a signature that contains <LAYOUTNAME> has that tag
// expanded too, while general tags inside a signature come too late for the first step. A null
// text counts as empty and a null layout name removes its tag.
CString ExpandPrintTags(const char* text, BOOL calibrated, const char* layoutName)
{
    CString result(text != nullptr ? text : "");
    ReplaceGeneralStrings(&result);
    OSPReplaceAll(&result, "<SIGNATURE>", Settings().signature.GetString());
    OSPReplaceAll(&result, "<LAYOUTNAME>", layoutName != nullptr ? layoutName : "");
    // The tag is not resolved here but kept with a note behind it: "<IMAGEMAG>" becomes
    // "<IMAGEMAG> (Calibrated)". As the new text contains the tag itself, the replacement must not
    // search again in what it has just put in.
    if (Settings().realSize && result.Find("<IMAGEMAG>") >= 0) {
        CString note = "<IMAGEMAG> (";
        note += OSPTranslate(calibrated ? "Calibrated" : "Measurement not calibrated");
        note += ")";
        OSPReplaceAll(&result, "<IMAGEMAG>", note.GetString());
    }
    return result;
}

// Takes the first field that is not empty, in the order name, ID, other names, other IDs, and a
// fixed title when all are empty. IDs are masked here as in the rows, so the title does not show
// what the rows hide. The shared patient must be filled first.
CString GetPrintoutPatientTitle()
{
    const CKoDicomInfoPatient& p = OPPPrintoutPatient();
    // Names print as people read them; the bar code keeps the DICOM form.
    if (!p.name.IsEmpty())
        return FormatPersonNameForReading(p.name.GetString());
    if (!p.id.IsEmpty())
        return Masked(p.id);
    if (!p.otherNames.IsEmpty())
        return FormatPersonNameForReading(p.otherNames.GetString());
    if (!p.otherIds.IsEmpty())
        return Masked(p.otherIds);
    return OSPTranslate("Patient Image Printout");
}

namespace {

// The common body of PrintSingleImagePage and PrintFramePage. A missing or empty record is
// refused, while a null image is accepted and passed on to the page. An empty sourceName makes the
// server row print its placeholder.
BOOL PrintSingleImageWithSource(COPPPrintImage* page, CDC* dc, const Ko::Dicom::Dataset* record, COIPImage* image,
                                const char* message, uint32_t alignment, const CString& sourceName)
{
    if (page == nullptr || record == nullptr || !*record)
        return FALSE;
    const COPPPrintoutSettings& s = Settings();
    CWaitCursor wait;
    CKoDicomInfoPatient& patient = OPPPrintoutPatient();
    // The patient is filled before the title and the bar code need it, and cleared first so that
    // no field of an earlier printout stays.
    patient.Clear();
    patient.FillFromDataset(*record, TRUE);
    // Comes before the setters, so that the page object starts afresh when it is used for another
    // printout.
    page->Reset();
    SetUpCommon(page);
    page->SetImageAreaPercent(s.minimumCoverage);
    page->SetScaleMode(s.realSize ? 1 : 0);
    page->SetImageAlignment(alignment);
    page->SetComment(message);
    // The calibration table's scale for the image's device, when it has
    // one, comes as a copy that this page owns.
    COIPImage* calibratedImage = image != nullptr ? CalibrateImageCopy(theCalibrationsDatabase, image, *record, FALSE)
                                                  : nullptr;
    // CalibrateImageCopy may hand back the image it was given. Only a different pointer is owned
    // here; holding the caller's image in the unique_ptr would delete it on return.
    std::unique_ptr<COIPImage> calibratedCopy(calibratedImage != image ? calibratedImage : nullptr);
    const BOOL calibrated = calibratedCopy != nullptr;
    // The page gets a plain pointer, so the copy has to live until Print at the end of this
    // function has returned.
    page->SetImage(calibrated ? calibratedCopy.get() : image);
    page->SetTitleLeft(GetPrintoutPatientTitle().GetString());
    // The page count shows only when the information goes on a page of its own.
    page->SetTitleRight(s.separateInformationPage ? "<PAGEOFPAGE>" : "");
    SetHeaderAndFooter(page, s.singleFooter, calibrated, "");

    // The last argument of AddTaggedText picks the page: 0 is the image page, 1 the information
    // page. With a separate page, Both rows appear on the two pages and Separate rows on page 1
    // alone; without one, all rows go to page 0 under their normal label.
    auto add = [&](Target target, const CString& label, const CString& value, const CString& separateLabel) {
        if (target == Target::Both) {
            page->AddTaggedText(label.GetString(), value.GetString(), 0);
            if (s.separateInformationPage)
                page->AddTaggedText(separateLabel.GetString(), value.GetString(), 1);
        } else {
            page->AddTaggedText(s.separateInformationPage ? separateLabel.GetString() : label.GetString(),
                                value.GetString(), s.separateInformationPage ? 1 : 0);
        }
    };
    // The value is an argument and so is worked out before the flag is tested, even for a row that
    // does not print.
    auto row = [&](uint64_t flag, Target target, const char* label, const CString& value) {
        if (Has(flag))
            add(target, OSPTranslate(label), value, OSPTranslate(label));
    };
    // This page shows the age text made from the record, while the group rows show whole years
    // from YearsText.
    const CString age = FormatPatientAge(*record);
    for (const PatientRow& r : kPatientRows)
        if (Has(r.flag))
            add(Target::Both, OSPTranslate(r.label), PatientValue(r.flag, patient, age), OSPTranslate(r.separateLabel));
    // A row of blanks serves as a gap between the groups. It does not depend on a flag, so it
    // stays even when the rows around it are switched off.
    add(Target::Both, " ", " ", " ");
    row(OPP_PRINT_STUDY_DATE, Target::Both, "Study Date", DateAndTime(*record, 0x00080020, 0x00080030));
    row(OPP_PRINT_MODALITY, Target::Separate, "Modality", Tag(*record, 0x00080060, kNotSpecified));
    row(OPP_PRINT_ACCESSION, Target::Separate, "Accession Number", Tag(*record, 0x00080050, kNotSpecified));
    row(OPP_PRINT_STUDY_ID, Target::Separate, "Study ID", Tag(*record, 0x00200010, kNotSpecified));
    row(OPP_PRINT_STUDY_DESCRIPTION, Target::Separate, "Study Description",
        Tag(*record, 0x00081030, kNotSpecified, TRUE));
    add(Target::Both, " ", " ", " ");
    row(OPP_PRINT_INSTANCE_NUMBER, Target::Separate, "Instance Number", Tag(*record, 0x00200013, kNotSpecified));
    row(OPP_PRINT_ACQUISITION_DATE, Target::Both, "Acquisition Date", DateAndTime(*record, 0x00080022, 0x00080032));
    row(OPP_PRINT_IMAGE_TYPE, Target::Separate, "Image Type", Tag(*record, 0x00080008, kNotSpecified, TRUE));
    row(OPP_PRINT_BODY_PART, Target::Separate, "Body Part", Tag(*record, 0x00180015, kNotSpecified));
    row(OPP_PRINT_TEETH, Target::Separate, "Teeth", Teeth(*record));
    row(OPP_PRINT_IMAGE_COMMENTS, Target::Separate, "Image Comments", Tag(*record, 0x00204000, kNone, TRUE));
    row(OPP_PRINT_REFERRING_DOCTOR, Target::Separate, "Referring Doctor", Tag(*record, 0x00080090, kNone));
    // This gap belongs to the UID rows below, which are all Separate, so with an information page
    // it appears there and not on the image page.
    add(Target::Separate, " ", " ", " ");
    row(OPP_PRINT_STUDY_UID, Target::Separate, "Study Instance UID", Tag(*record, 0x0020000D, kNotSpecified));
    row(OPP_PRINT_SERIES_UID, Target::Separate, "Series Instance UID", Tag(*record, 0x0020000E, kNotSpecified));
    row(OPP_PRINT_SOP_UID, Target::Separate, "SOP Instance UID", Tag(*record, 0x00080018, kNotSpecified));
    row(OPP_PRINT_SERVER, Target::Separate, "Server", Server(sourceName));
    CString revisions;
    // The flag is tested first, so the revisions are read only when they are wanted. If they
    // cannot be read the row is left out, with no placeholder.
    if (Has(OPP_PRINT_REVISIONS) && Revisions(*record, &revisions))
        add(Target::Separate, OSPTranslate("Revisions"), revisions, OSPTranslate("Revisions"));

    SetShrinking(page);
    if (s.printBarcodes)
        page->SetPageCallback(DrawPatientBarcode, 0);
    return page->Print(dc, kDocumentName);
}

}  // namespace

BOOL PrintSingleImagePage(COPPPrintImage* page, CDC* dc, const Ko::Dicom::Dataset* record, COIPImage* image,
                          const char* message, uint32_t alignment)
{
    // There is no wrapper to take a source name from, so an empty one is passed.
    return PrintSingleImageWithSource(page, dc, record, image, message, alignment, CString());
}

BOOL PrintFramePage(COPPPrintImage* page, CDC* dc, const CKoDicomImageWrapperList* list, uint64_t frameKey,
                    const char* message, uint32_t alignment)
{
    // Both pointers start as null because FindFrame writes the image only when it finds the frame.
    CKoDicomImageWrapper* wrapper = nullptr;
    COIPImage* image = nullptr;
    if (list == nullptr || !FindFrame(list, frameKey, &wrapper, &image))
        return FALSE;
    const Ko::Dicom::Dataset& record = *wrapper;
    // Keeps the labelled copy alive until the page has printed and frees it on return. When there
    // is none, the list's own image is printed and stays with its owner.
    std::unique_ptr<COIPImage> labelled(LabelledCopy(record, image));
    return PrintSingleImageWithSource(page, dc, &record, labelled ? labelled.get() : image, message, alignment,
                                      wrapper->sourceName);
}

// Borrows the single image page: the layout takes the place of the image through a callback that
// draws into the image area. The page object is local and new, so it needs no Reset.
BOOL PrintLayoutPage(COPPPrintImageLayout* layout, CDC* dc, const CKoDicomImageWrapperList* list,
                     const char* message)
{
    if (layout == nullptr || list == nullptr || list->GetCount() == 0)
        return FALSE;
    CKoDicomInfoPatient& patient = OPPPrintoutPatient();
    patient.Clear();
    patient.FillFromWrappers(list, FALSE);
    COPPPrintImage page;
    SetUpCommon(&page);
    page.SetImageAreaPercent(Settings().minimumCoverage);
    // The real size setting is not used for a layout, and no calibration takes place, which is why
    // the footer below is expanded with FALSE.
    page.SetScaleMode(0);
    page.SetComment(message);
    page.SetImageCallback(DrawLayoutArea, 0);
    page.SetTitleLeft(GroupTitle(list).GetString());
    page.SetTitleRight(layout->m_name.GetString());
    SetHeaderAndFooter(&page, Settings().layoutFooter, FALSE, layout->m_name.GetString());
    SetShrinking(&page);
    if (Settings().printBarcodes)
        page.SetPageCallback(DrawPatientBarcode, 0);
    AddGroupRows(&page, list);
    // Set just before Print, as the callback reads it, and cleared right after, so that no pointer
    // to the layout is left once its owner may delete it.
    g_printedLayout = layout;
    const BOOL printed = page.Print(dc, kDocumentName);
    g_printedLayout = nullptr;
    return printed;
}

// Prepares the page but does not print it. AddMultipleImageEntry has to follow for each image, and
// not come before, because the page is reset here. An empty list is refused, as it has no patient
// to show.
BOOL SetUpMultipleImagePage(COPPPrintMultipleImages* page, CDC*, const CKoDicomImageWrapperList* list,
                            const char* message)
{
    if (page == nullptr || list == nullptr || list->GetCount() == 0)
        return FALSE;
    CWaitCursor wait;
    page->Reset();
    SetUpGroupPage(page, list, message);
    page->SetTitleRight("<PAGEOFPAGE>");
    SetHeaderAndFooter(page, Settings().multipleFooter, FALSE, "");
    // The bar code holds one patient, the shared one, so it is left off a page that mixes several.
    if (Settings().printBarcodes && !list->HasMultiplePatients(FALSE))
        page->SetPageCallback(DrawPatientBarcode, 0);
    AddGroupRows(page, list);
    return TRUE;
}

// Adds one frame to a page that SetUpMultipleImagePage has prepared. On the first two FALSE
// returns the page is unchanged, as nothing has been added yet.
BOOL AddMultipleImageEntry(COPPPrintMultipleImages* page, const CKoDicomImageWrapperList* list, uint64_t frameKey)
{
    CKoDicomImageWrapper* wrapper = nullptr;
    COIPImage* image = nullptr;
    if (page == nullptr || list == nullptr || !FindFrame(list, frameKey, &wrapper, &image))
        return FALSE;
    const Ko::Dicom::Dataset& record = *wrapper;
    COIPImage* labelled = LabelledCopy(record, image);
    // With labels wanted, null can only mean that the copy failed. The entry is then refused
    // rather than printed without its labels.
    if (Settings().printImageLabels && labelled == nullptr)
        return FALSE;
    // The last argument tells the page whether it owns the image: TRUE for the labelled copy,
    // which is not freed here, and FALSE for the list's image, which belongs to the wrapper.
    COPPPrintMultipleImagesImageEntry* entry = page->AddImage(
        labelled != nullptr ? labelled : image, GetDicomString(record, 0x00080018).GetString(), labelled != nullptr);
    if (entry == nullptr)
        return FALSE;
    // An entry has two separate sets of text rows; row1 fills the first and row2 the second, both
    // under the same information flags.
    auto row1 = [&](uint64_t flag, const char* label, const CString& value) {
        if (Has(flag))
            page->AddImageTaggedText(entry, OSPTranslate(label).GetString(), value.GetString());
    };
    auto row2 = [&](uint64_t flag, const char* label, const CString& value) {
        if (Has(flag))
            page->AddImageTaggedText2(entry, OSPTranslate(label).GetString(), value.GetString());
    };
    // With a single patient the page rows already name the patient, so the patient rows are
    // repeated at the images only when the list mixes patients.
    if (list->HasMultiplePatients(FALSE)) {
        // A local record, because the shared one holds what the page setup filled in and must not
        // change while entries are added.
        CKoDicomInfoPatient own;
        own.FillFromDataset(record, TRUE);
        const CString age = FormatPatientAge(record);
        for (const PatientRow& r : kPatientRows)
            row1(r.flag, r.label, PatientValue(r.flag, own, age));
    }
    row1(OPP_PRINT_STUDY_DATE, "Study Date", DateAndTime(record, 0x00080020, 0x00080030));
    row1(OPP_PRINT_MODALITY, "Modality", Tag(record, 0x00080060, kNotSpecified));
    row1(OPP_PRINT_ACCESSION, "Accession Number", Tag(record, 0x00080050, kNotSpecified));
    row1(OPP_PRINT_ACQUISITION_DATE, "Acquisition Date", DateAndTime(record, 0x00080022, 0x00080032));
    row2(OPP_PRINT_BODY_PART, "Body Part", Tag(record, 0x00180015, kNotSpecified));
    row2(OPP_PRINT_TEETH, "Teeth", Teeth(record));
    row2(OPP_PRINT_STUDY_ID, "Study ID", Tag(record, 0x00200010, kNotSpecified));
    row2(OPP_PRINT_STUDY_DESCRIPTION, "Study Description", Tag(record, 0x00081030, kNotSpecified, TRUE));
    row2(OPP_PRINT_INSTANCE_NUMBER, "Instance Number", Tag(record, 0x00200013, kNotSpecified));
    row2(OPP_PRINT_IMAGE_TYPE, "Image Type", Tag(record, 0x00080008, kNotSpecified, TRUE));
    row2(OPP_PRINT_IMAGE_COMMENTS, "Image Comments", Tag(record, 0x00204000, kNone, TRUE));
    row2(OPP_PRINT_REFERRING_DOCTOR, "Referring Doctor", Tag(record, 0x00080090, kNone));
    row2(OPP_PRINT_SERVER, "Server", Server(wrapper->sourceName));
    return TRUE;
}

// Follows the same steps as SetUpMultipleImagePage, with a fixed right title and the contact sheet
// footer. Here too the reset means that setup comes first and AddContactSheetEntry after it.
BOOL SetUpContactSheetPage(COPPPrintContactSheet* page, CDC*, const CKoDicomImageWrapperList* list,
                           const char* message)
{
    if (page == nullptr || list == nullptr || list->GetCount() == 0)
        return FALSE;
    CWaitCursor wait;
    page->Reset();
    SetUpGroupPage(page, list, message);
    page->SetTitleRight(OSPTranslate("Contact Sheet").GetString());
    SetHeaderAndFooter(page, Settings().contactFooter, FALSE, "");
    if (Settings().printBarcodes && !list->HasMultiplePatients(FALSE))
        page->SetPageCallback(DrawPatientBarcode, 0);
    AddGroupRows(page, list);
    return TRUE;
}

// An entry here is the image and its SOP Instance UID, without information rows. A failed labelled
// copy refuses the entry, and the last argument passes ownership of the copy to the page, as for
// the multiple-image page.
BOOL AddContactSheetEntry(COPPPrintContactSheet* page, const CKoDicomImageWrapperList* list, uint64_t frameKey)
{
    CKoDicomImageWrapper* wrapper = nullptr;
    COIPImage* image = nullptr;
    if (page == nullptr || list == nullptr || !FindFrame(list, frameKey, &wrapper, &image))
        return FALSE;
    const Ko::Dicom::Dataset& record = *wrapper;
    COIPImage* labelled = LabelledCopy(record, image);
    if (Settings().printImageLabels && labelled == nullptr)
        return FALSE;
    return page->AddImage(labelled != nullptr ? labelled : image, GetDicomString(record, 0x00080018).GetString(),
                          labelled != nullptr) != nullptr;
}

// Fields end with a slash and keep their place even when empty. DOE^JANE with ID 123 gives
// "A1/JANE/DOE/123/"; the 2D form adds sex and birth date, as in "A2/JANE/DOE/123/F/19610402/", or
// "A2/JANE/DOE/123/F//" without a birth date. The start, A1 or A2, tells a reader which form
// follows.
CString GetPatientBarcodeText(const CKoDicomInfoPatient& patient, BOOL twoD)
{
    CString given;
    CString family;
    SplitPersonNameGivenFamily(patient.name.GetString(), given, family);
    CString text = (twoD ? "A2/" : "A1/") + given + "/" + family + "/" + patient.id + "/";
    if (twoD)
        text += patient.sex + "/" + PatientPrintoutFormatDate(patient.birthDateTime, "%Y%m%d") + "/";
    return text;
}

// Matches the page callback signature and takes its data from the shared settings and patient, so
// both must still be those of the page being drawn. The symbol ends at the right indent.
void DrawPatientBarcode(COPPPrintPageFrame*, CDC* dc, uint32_t)
{
    const COPPPrintoutSettings& s = Settings();
    if (!s.printBarcodes || dc == nullptr)
        return;
    const CKoDicomInfoPatient& patient = OPPPrintoutPatient();
    const int pageWidth = dc->GetDeviceCaps(HORZRES);
    const int indent = OSPInchesToPixels(s.leftRightIndent, dc, FALSE);
    // The symbol starts 0.75 inch below the top indent: at 300 dpi with an indent of 0.5 inch, y
    // is 150 + 225 = 375.
    const int y = OSPInchesToPixels(s.topIndent, dc, FALSE) + OSPInchesToPixels(0.75, dc, FALSE);
    if (s.barcodeStyle == OPPBarcodeStyle::TwoD) {
        COPPBarCodePDF417 code;
        code.SetText(GetPatientBarcodeText(patient, TRUE));
        code.SetColumns(7);
        code.SetRowHeight(dc, 1.0 / 16);
        const int maximum = OSPInchesToPixels(3.0, dc, TRUE);
        // The maximum is only a limit, since modules are a whole number of pixels wide: two
        // columns in 400 pixels give 3 pixels a module and a width of 324. The real width is
        // needed to end at the indent, and Draw must get the same maximum for it to match.
        const CSize size = code.GetSize(maximum);
        code.Draw(dc, pageWidth - indent - size.cx, y, maximum);
        return;
    }
    const CString text = GetPatientBarcodeText(patient, FALSE);
    const BOOL vertical = s.barcodeStyle == OPPBarcodeStyle::OneDVertical;
    // The character width is rounded down to a multiple of 15 pixels: at 300 dpi 0.15 inch is 45
    // and stays 45, while 44 would become 30.
    const int width = COPPBarCode39::RoundCharacterWidth(OSPInchesToPixels(0.15, dc, FALSE));
    const int height = OSPInchesToPixels(0.2, dc, FALSE);
    // A vertical symbol is turned, so its bar height is what it takes up across the page. At 300
    // dpi that is 60 pixels. Horizontally, the 16 characters of "A1/JANE/DOE/123/" plus the start
    // and stop characters take 18 × 45 = 810.
    const int x = pageWidth - indent - (vertical ? height : COPPBarCode39::GetWidth(text, width));
    // Orientation 2 runs the symbol down the page and 0 runs it across; x above depends on the
    // same choice.
    COPPBarCode39().Draw(text, dc, x, y, width, height, vertical ? 2 : 0);
}
