/*
 * Turns DICOM datasets and image selections into translated captions, summaries, information boxes
 * and two-column property lists. Local helpers do the groundwork: Value() reads a tag,
 * AppendPart() and AppendText() join only non-empty pieces, and AddRow() writes a list row. Empty
 * datasets are caught early and mostly give an empty text or no rows.
 * FillImageInformationWindows() ties the lists together: it clears them, fills each by its entry
 * key and then resets the calibration note. The wording also depends on shared state, namely the
 * configured discipline, the id masker and the tooth formats.
 */
#include "pages/image_information_texts.h"

#include "configuration/program_configuration.h"
#include "configuration/teeth_selection_settings.h"
#include "controls/information_box.h"
#include "controls/multiple_window_control.h"
#include "controls/teeth_selection_functions.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/embedded_files.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/teeth_coding.h"
#include "imaging_ui/image_information_box.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "pages/capture_extension_lookup.h"
#include "pages/thumbnail_captions.h"
#include "platform/ole_date_time.h"
#include "platform/ui/list_ctrl.h"
#include "utility/id_masker.h"
#include "utility/string_functions_replace.h"
#include "utility/translator.h"
#include "utility_ui/list_control.h"

namespace {

constexpr const char* kPartSeparator = "  -  ";
constexpr COLORREF kMagenta = 0xFF00FF;

// A dataset without elements stands for "no image"; the formatters test for it before they read
// any tag.
BOOL IsEmptyDataset(const Ko::Dicom::Dataset& dataset) { return dataset.GetCount() == 0; }

// Disciplines 2 and 3 both count as veterinary. Species and breed texts appear only when this is
// true.
BOOL IsVeterinary()
{
    const int32_t discipline = theConfiguration.m_discipline;
    return discipline == 2 || discipline == 3;
}

// Tags hold the DICOM group in the upper 16 bits and the element in the lower 16, so 0x00100010 is
// (0010,0010), the patient's name. An empty dataset yields an empty string, which lets callers
// pass the result straight to AppendPart() or AddRow().
CString Value(const Ko::Dicom::Dataset& dataset, uint32_t tag, BOOL all = FALSE)
{
    return IsEmptyDataset(dataset) ? CString() : GetDicomString(dataset, tag, all, "; ");
}

// Patient ids pass through here before they are shown. Any new text that contains one has to do
// the same, or the masking setting is bypassed.
CString Masked(const char* id) { return OSPGetIDMasker().MaskID(id); }

// A DATE of 0.0 means "no value" here; without the test it would be printed as a date in 1899.
CString FormatDateTimeValue(DATE value)
{
    return value == 0.0 ? CString() : COleDateTime(value).Format("%Y-%m-%d %H:%M:%S");
}

CString DateTimeOf(const Ko::Dicom::Dataset& dataset, uint32_t dateTag, uint32_t timeTag)
{
    return IsEmptyDataset(dataset) ? CString() : FormatDateTimeValue(GetDicomDateTime(dataset, dateTag, timeTag));
}

// Appends "separator" and the formatted part when the part is not empty, and
// the separator only between two parts.
void AppendPart(CString& text, const char* separator, const char* format, const CString& value)
{
    if (value.IsEmpty())
        return;
    CString part;
    // The translated format receives exactly one string, so a translation has to keep a single %s.
    // With text "Modality: IO", separator "\n" and a value of "11" for "Teeth: %s", the result is
    // "Modality: IO", a line break and "Teeth: 11".
    part.Format(OSPTranslateFormat(format).GetString(), value.GetString());
    if (!text.IsEmpty())
        text += separator;
    text += part;
}

// Works like AppendPart() but takes the piece as it is, with no label and no translation.
void AppendText(CString& text, const char* separator, const CString& part)
{
    if (part.IsEmpty())
        return;
    if (!text.IsEmpty())
        text += separator;
    text += part;
}

// Takes the raw id and masks it itself, so callers must not mask it first. The species group is
// ignored outside veterinary disciplines. The placeholder appears only when no part is left, which
// means the title is not empty even for an empty dataset.
CString PatientTitle(const CString& name, const CString& id, const CString& speciesGroup)
{
    CString title;
    AppendText(title, " / ", name);
    AppendText(title, " / ", Masked(id));
    if (IsVeterinary())
        AppendText(title, " / ", speciesGroup);
    if (title.IsEmpty())
        title = OSPTranslate("<No Patient Info Provided>");
    return title;
}

// Translates the label but not the value. An empty value still gets its row; callers that want to
// hide a missing value test it before calling. The row returned by InsertItem() is used for the
// second column because a sorted list may place the item elsewhere.
void AddRow(CListCtrl* list, const char* name, const CString& value)
{
    const int row = list->InsertItem(list->GetItemCount(), OSPTranslate(name));
    if (row >= 0)
        list->SetItemText(row, 1, value);
}

void AutoSize(CListCtrl* list) { OSPListAutoSizeColumns(list, 25, 16); }

CString WhitespaceToSpaces(const CString& text) { return OSPWhitespaceToSpaces(text); }

CString Decimal(long value)
{
    CString text;
    text.Format("%ld", value);
    return text;
}

CString Pair(long a, long b)
{
    CString text;
    text.Format("%ld x %ld", a, b);
    return text;
}

}  // namespace

// The dataset supplies the tooth masks and species, while the notation for adult and deciduous
// teeth comes from the shared theTeethSelection settings. The same image can therefore give a
// different text after those settings change.
CString FormatImageTeethText(const Ko::Dicom::Dataset& dataset)
{
    if (IsEmptyDataset(dataset))
        return CString();
    const tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(dataset);
    if (!OSPTeethSelectionHasTeeth(&teeth))
        return CString();
    CString text;
    OSPGetTeethDescriptionFromMasks(text, teeth.adultTeeth, teeth.deciduousTeeth, teeth.species, "",
                                    theTeethSelection.m_selection.adultFormat,
                                    theTeethSelection.m_selection.deciduousFormat);
    return text;
}

// Returns the most specific label available: teeth, then body part, then modality. Each later step
// runs only while the caption is still empty, so an image with body part "HAND" and modality "DX"
// gives just "Body Part: HAND".
CString FormatImageAnatomyCaption(const Ko::Dicom::Dataset& dataset, tagOSPTeethSelection* teeth)
{
    // Reset the output before the early return, so that a caller reusing its variable does not
    // keep the teeth of an earlier image.
    if (teeth)
        *teeth = tagOSPTeethSelection{};
    if (IsEmptyDataset(dataset))
        return CString();
    const tagOSPTeethSelection record = GetTeethSelectionFromDataset(dataset);
    if (teeth)
        *teeth = record;
    CString caption;
    // If teeth are marked but their description comes out empty, AppendPart() adds nothing and the
    // body part gets its turn.
    if (OSPTeethSelectionHasTeeth(&record))
        AppendPart(caption, "", "Teeth: %s", FormatImageTeethText(dataset));
    if (caption.IsEmpty())
        AppendPart(caption, "", "Body Part: %s", Value(dataset, 0x00180015));
    if (caption.IsEmpty())
        AppendPart(caption, "", "Modality: %s", Value(dataset, 0x00080060));
    return caption;
}

CString FormatImageDate(const Ko::Dicom::Dataset& dataset)
{
    if (IsEmptyDataset(dataset))
        return CString();
    const DATE date = GetImageDateTime(dataset);
    return date == 0.0 ? CString() : COleDateTime(date).Format("%Y/%m/%d");
}

// Without a series date and time the whole line is empty, label included, because AppendPart()
// drops parts that have no value.
CString FormatSeriesTimeLine(const Ko::Dicom::Dataset& dataset)
{
    CString line;
    AppendPart(line, "", "Series Time: %s", DateTimeOf(dataset, 0x00080021, 0x00080031));
    return line;
}

// Name, id and species are joined by a narrow " - ", while age and sex follow after the wider
// kPartSeparator. A full line outside veterinary use reads "NAME - ID  -  AGE  -  SEX", and
// missing pieces vanish together with their separators.
CString FormatPatientSummaryLine(const Ko::Dicom::Dataset& dataset)
{
    if (IsEmptyDataset(dataset))
        return CString();
    CString line;
    AppendText(line, " - ", Value(dataset, 0x00100010));
    AppendText(line, " - ", Masked(Value(dataset, 0x00100020)));
    if (IsVeterinary())
        AppendText(line, " - ", GetPatientSpeciesGroupNameFromDataset(dataset));
    AppendText(line, kPartSeparator, FormatPatientAge(dataset));
    AppendText(line, kPartSeparator, Value(dataset, 0x00100040));
    return line;
}

// Puts one labelled part on each line and leaves out those without a value. Teeth are listed only
// for modality "IO", the DICOM code for intra-oral radiography; the comparison ignores case.
CString FormatImageSummary(const Ko::Dicom::Dataset& dataset, BOOL withPatient)
{
    if (IsEmptyDataset(dataset))
        return CString();
    CString summary;
    if (withPatient)
        AppendPart(summary, "\n", "Patient: %s", FormatPatientSummaryLine(dataset));
    const CString modality = Value(dataset, 0x00080060);
    AppendPart(summary, "\n", "Modality: %s", modality);
    AppendPart(summary, "\n", "Acquisition Time: %s", DateTimeOf(dataset, 0x00080022, 0x00080032));
    if (modality.CompareNoCase("IO") == 0)
        AppendPart(summary, "\n", "Teeth: %s", FormatImageTeethText(dataset));
    return summary;
}

CString FormatImageSummaryOrEmpty(const Ko::Dicom::Dataset& dataset, BOOL withPatient)
{
    return IsEmptyDataset(dataset) ? CString() : FormatImageSummary(dataset, withPatient);
}

CString FormatSelectionPatientSummary(const CKoDicomImageWrapperList* list)
{
    if (!list)
        return CString();
    // What follows reads only the first value found in the list, which would be misleading for
    // mixed patients, so that case ends here.
    if (ListHoldsSeveralPatients(list))
        return OSPTranslate("Multiple Patients Selected");
    CString summary;
    AppendText(summary, "\n", list->GetFirstValue(0x00100010));
    AppendText(summary, "\n", Masked(list->GetFirstValue(0x00100020)));
    if (IsVeterinary())
        AppendText(summary, "\n", GetSpeciesGroupName(list->GetFirstBreed()));
    // The placeholder covers a missing name, id and species only. It is set before age and sex are
    // added, so the result can read "<No Patient Info Provided>  -  AGE".
    if (summary.IsEmpty())
        summary = OSPTranslate("<No Patient Info Provided>");
    AppendText(summary, kPartSeparator, list->GetFirstPatientAge());
    AppendText(summary, kPartSeparator, list->GetFirstValue(0x00100040));
    return summary;
}

void ShowImageInformationBox(COCTRLPInformationBox* box, const Ko::Dicom::Dataset& dataset)
{
    if (!box)
        return;
    box->Clear();
    box->SetIcon(13077, kMagenta);
    // Value() copes with an empty dataset by itself, but the species lookup is called directly and
    // needs this guard. For an empty dataset the box shows the placeholder title and no text.
    const BOOL empty = IsEmptyDataset(dataset);
    const CString title = PatientTitle(Value(dataset, 0x00100010), Value(dataset, 0x00100020),
                                       empty ? CString() : GetPatientSpeciesGroupNameFromDataset(dataset));
    CString text;
    AppendPart(text, kPartSeparator, "Modality: %s", Value(dataset, 0x00080060));
    AppendPart(text, kPartSeparator, "Acquisition Time: %s", DateTimeOf(dataset, 0x00080022, 0x00080032));
    AppendPart(text, kPartSeparator, "Teeth: %s", FormatImageTeethText(dataset));
    box->SetTexts(title, text);
}

void ShowWorklistInformationBox(COCTRLPInformationBox* box, const Ko::Dicom::Dataset& dataset)
{
    if (!box)
        return;
    box->Clear();
    box->SetIcon(265, kMagenta);
    const BOOL empty = IsEmptyDataset(dataset);
    const CString title = PatientTitle(Value(dataset, 0x00100010), Value(dataset, 0x00100020),
                                       empty ? CString() : GetPatientSpeciesGroupNameFromDataset(dataset));
    CString text;
    if (empty) {
        text = OSPTranslate("<None Provided>");
    } else {
        const CString notSpecified = OSPTranslate("<Not Specified>");
        // AppendPart() would drop an empty value along with its label. Filling in the placeholder
        // first keeps all three labels visible, so the reader sees which detail is missing.
        auto orNot = [&](const CString& value) { return value.IsEmpty() ? notSpecified : value; };
        // The requested procedure description (0032,1060) comes first; the scheduled step
        // description (0040,0007) is used only when that one is empty.
        CString procedure = Value(dataset, 0x00321060, TRUE);
        if (procedure.IsEmpty())
            procedure = Value(dataset, 0x00400007, TRUE);
        AppendPart(text, kPartSeparator, "Modality: %s", orNot(Value(dataset, 0x00080060)));
        AppendPart(text, kPartSeparator, "Accession #: %s", orNot(Value(dataset, 0x00080050)));
        AppendPart(text, kPartSeparator, "Procedure Description: %s", orNot(procedure));
    }
    box->SetTexts(title, text);
}

void ShowSelectionInformationBox(COCTRLPInformationBox* box, const CKoDicomImageWrapperList* list)
{
    if (!box)
        return;
    box->Clear();
    box->SetIcon(13076, kMagenta);
    // A missing list still gets a title, so the box does not stay blank after Clear().
    if (!list) {
        box->SetTexts(OSPTranslate("<No Patient Info Provided>"), "");
        return;
    }
    CString count;
    // Format() takes variable arguments without checking their types, so the count is cast to
    // match %lu.
    count.Format(OSPTranslateFormat("%lu image(s)").GetString(), static_cast<unsigned long>(list->GetCount()));
    // With several patients only the count and a hint are shown, because the single-patient
    // details below come from the first values in the list.
    if (ListHoldsSeveralPatients(list)) {
        CString text = count;
        AppendText(text, kPartSeparator, OSPTranslate("Patient information can be found in the detailed image information"));
        box->SetTexts(OSPTranslate("Multiple Patients Selected"), text);
        return;
    }
    const CString title = PatientTitle(list->GetFirstValue(0x00100010), list->GetFirstValue(0x00100020),
                                       GetSpeciesGroupName(list->GetFirstBreed()));
    CString patient = title;
    AppendText(patient, kPartSeparator, list->GetFirstPatientAge());
    AppendText(patient, kPartSeparator, list->GetFirstValue(0x00100040));
    CString text;
    // The title already falls back to a placeholder, so this part is present for every
    // single-patient selection. A complete text reads "Patient: NAME / ID  -  AGE  -  SEX  -  3
    // image(s)  -  Study: DATE  -  DESCRIPTION  -  CT modality".
    AppendPart(text, kPartSeparator, "Patient: %s", patient);
    AppendText(text, kPartSeparator, count);
    CString study;
    // The first date and description would describe just one of several studies, so a placeholder
    // replaces them.
    if (list->HasMultipleStudies()) {
        study = OSPTranslate("<Multiple Studies Selected>");
    } else {
        AppendText(study, kPartSeparator, FormatDateTimeValue(list->GetFirstDateTime(0x00080020, 0x00080030)));
        AppendText(study, kPartSeparator, list->GetFirstValue(0x00081030));
    }
    AppendPart(text, kPartSeparator, "Study: %s", study);
    const CString modality = list->GetFirstValue(0x00080060);
    // One modality is named only for a single series, since the first value need not hold for the
    // others.
    if (!list->HasMultipleSeries() && !modality.IsEmpty())
        AppendText(text, kPartSeparator, modality + OSPTranslate(" modality"));
    box->SetTexts(title, text);
}

// Chooses one of three states: calibrated, measured by stored pixel spacing, or uncalibrated with
// a warning. The first match wins, so a factor of 1.05 counts as calibrated even when a spacing is
// passed. A factor of exactly 1.0 means no calibration unless byTag is set. Null or empty strings
// are accepted for the texts.
void ShowCalibrationNote(COCTRLPInformationBox* box, const char* manufacturer, const char* model, double factor,
                         BOOL byTag, const char* spacing)
{
    if (!box)
        return;
    box->Clear();
    const BOOL calibrated = factor != 1.0 || byTag;
    const BOOL spaced = !calibrated && spacing && *spacing;
    CString text;
    if (calibrated) {
        text = OSPTranslate("The current image has been calibrated.");
    } else if (spaced) {
        text.Format(OSPTranslateFormat("The measurements in this image use the pixel spacing stored with it "
                                       "(%s mm).")
                        .GetString(),
                    spacing);
    } else {
        text = OSPTranslate("NOTE: The calibration of measurements in this image is based on the sensor DPI and "
                            "will not account for any spatial distortion nor any hardware DPI inaccuracies.");
    }
    // Null becomes an empty string, which AppendPart() leaves out. These lines go in before the
    // calibration factor, so the factor and its source end the text.
    AppendPart(text, "\n", "Manufacturer: %s", manufacturer ? CString(manufacturer) : CString());
    AppendPart(text, "\n", "Model: %s", model ? CString(model) : CString());
    box->background.SetSolid();
    if (calibrated) {
        CString line;
        // %lf prints six decimals, so 1.05 appears as 1.050000. With byTag set and a factor of 1.0
        // the line still appears, showing 1.000000.
        line.Format(OSPTranslateFormat("Calibration Factor: %lf").GetString(), factor);
        text += "\n" + line;
        text += "\n" + OSPTranslate(byTag ? "Calibrated by image tag" : "Calibrated by auto-calibration factor management");
        box->background.SetColor(0xC0FFC0);
        box->SetIcon(146, 0xC0C0C0);
        box->SetColors(0x4000, 0, 0xC0C0C0);
        box->SetTexts(OSPTranslate("Calibrated"), text);
    } else if (spaced) {
        // Not calibrated by hand or by the factors, but measured in the
        // image's own millimetres: no warning.
        box->background.SetColor(0xC0FFC0);
        box->SetIcon(146, 0xC0C0C0);
        box->SetColors(0x4000, 0, 0xC0C0C0);
        box->SetTexts(OSPTranslate("Measured by the image's pixel spacing"), text);
    } else {
        box->background.SetColor(0xC0C0FF);
        box->SetIcon(223, 0xC0C0C0);
        box->SetColors(0x80, 0, 0xC0C0C0);
        box->SetTexts(OSPTranslate("No measurement calibration exists for this image!"), text);
    }
}

void ShowCalibrationNoteInWindows(COCTRLPMultipleWindowControl* windows, const char* manufacturer,
                                  const char* model, double factor, BOOL byTag, const char* spacing)
{
    // The note lives in the window with key 6. Windows with five entries or fewer are left alone,
    // and if key 6 holds another kind of window the cast gives null, which ShowCalibrationNote()
    // ignores.
    if (!windows || windows->GetEntryCount() <= 5)
        return;
    ShowCalibrationNote(dynamic_cast<COCTRLPInformationBox*>(windows->GetEntryWindow(6)), manufacturer, model,
                        factor, byTag, spacing);
}

// Builds text suited to the spacing argument of ShowCalibrationNote(), where an empty result means
// no usable spacing. Column spacing comes first, so 0.1 and 0.2 give "0.1 x 0.2"; %g drops
// trailing zeros.
CString FormatMeasurementSpacing(const Ko::Dicom::Dataset& dataset)
{
    double column = 0;
    double row = 0;
    // Written as !(x > 0) rather than x <= 0 so that NaN is rejected along with zero and negative
    // spacing.
    if (IsEmptyDataset(dataset) || !GetPixelSpacingMillimetres(dataset, column, row) || !(column > 0) || !(row > 0))
        return CString();
    CString text;
    text.Format("%g x %g", column, row);
    return text;
}

// Like the other property fillers, this appends rows and does not clear the list, so calling it
// twice without clearing duplicates them. A null list or an empty dataset leaves everything as it
// was.
void FillImagePropertyList(CListCtrl* list, const Ko::Dicom::Dataset& dataset)
{
    if (!list || IsEmptyDataset(dataset))
        return;
    AddRow(list, "Image UID", Value(dataset, 0x00080018));
    AddRow(list, "Modality", Value(dataset, 0x00080060));
    AddRow(list, "Acquisition Date", DateTimeOf(dataset, 0x00080022, 0x00080032));
    AddRow(list, "Body Part Examined", Value(dataset, 0x00180015));
    AddRow(list, "Teeth", FormatImageTeethText(dataset));
    AddRow(list, "Image Type", Value(dataset, 0x00080008, TRUE));
    AddRow(list, "Instance Number", Value(dataset, 0x00200013));
    // Comments may contain line breaks, which do not suit a one-line list cell.
    AddRow(list, "Comments", WhitespaceToSpaces(Value(dataset, 0x00204000, TRUE)));
    // Most rows stay visible when empty, but this one is added only for an image that refers to
    // another.
    const CString referenced = Value(dataset, 0x00081155);
    if (!referenced.IsEmpty())
        AddRow(list, "Referenced Image UID", referenced);
    AutoSize(list);
}

void FillSeriesPropertyList(CListCtrl* list, const Ko::Dicom::Dataset& dataset)
{
    if (!list || IsEmptyDataset(dataset))
        return;
    AddRow(list, "Series UID", Value(dataset, 0x0020000E));
    AddRow(list, "Series Number", Value(dataset, 0x00200011));
    AddRow(list, "Series Description", Value(dataset, 0x0008103E));
    AutoSize(list);
}

// The referring doctor, description and comments are read with the all flag set, unlike the
// identifiers. Study date and time are combined into one row, which stays blank if no date can be
// formed.
void FillStudyPropertyList(CListCtrl* list, const Ko::Dicom::Dataset& dataset)
{
    if (!list || IsEmptyDataset(dataset))
        return;
    AddRow(list, "Study UID", Value(dataset, 0x0020000D));
    AddRow(list, "Accession", Value(dataset, 0x00080050));
    AddRow(list, "Study ID", Value(dataset, 0x00200010));
    AddRow(list, "Referring Doctor", Value(dataset, 0x00080090, TRUE));
    AddRow(list, "Study Date", DateTimeOf(dataset, 0x00080020, 0x00080030));
    AddRow(list, "Study Description", Value(dataset, 0x00081030, TRUE));
    AddRow(list, "Study Comments", WhitespaceToSpaces(Value(dataset, 0x00324000, TRUE)));
    AutoSize(list);
}

void FillPatientPropertyList(CListCtrl* list, const Ko::Dicom::Dataset& dataset)
{
    if (!list || IsEmptyDataset(dataset))
        return;
    AddRow(list, "Patient Name", Value(dataset, 0x00100010));
    AddRow(list, "Patient ID", Masked(Value(dataset, 0x00100020)));
    // Each further id is masked on its own before joining; masking the joined text would treat
    // several ids as one.
    CStringArray otherIds;
    GetDicomStrings(dataset, 0x00101000, otherIds);
    CString others;
    for (const CString& id : otherIds)
        AppendText(others, "; ", Masked(id));
    if (!others.IsEmpty())
        AddRow(list, "Patient Other IDs", others);
    AddRow(list, "Patient Gender", Value(dataset, 0x00100040));
    // The birth date is shown as stored in the dataset, but only if it converts to a non-zero
    // DATE. Otherwise the row stays and its value is blank.
    AddRow(list, "Patient DOB", GetDicomDateTime(dataset, 0x00100030, 0x00100032) != 0.0 ? Value(dataset, 0x00100030)
                                                                                         : CString());
    // Species and breed rows are left out entirely for other disciplines, not shown empty.
    if (IsVeterinary()) {
        AddRow(list, "Patient Species", GetPatientSpeciesGroupNameFromDataset(dataset));
        AddRow(list, "Patient Species Breed", GetPatientBreedDescription(dataset));
    }
    if (theConfiguration.m_enableBranchOfService)
        AddRow(list, "Patient Branch Of Service", Value(dataset, 0x00101081));
    const CString responsible = Value(dataset, 0x00102297);
    if (!responsible.IsEmpty())
        AddRow(list, "Responsible Person", responsible);
    const CString role = Value(dataset, 0x00102298);
    if (!role.IsEmpty())
        AddRow(list, "Responsible Person Role", role);
    AutoSize(list);
}

// Describes the object and the equipment that made it. FillImageInformationWindows() sends these
// rows to the same list as the technical rows, so labels should stay distinct between the two.
void FillDicomObjectPropertyList(CListCtrl* list, const Ko::Dicom::Dataset& dataset)
{
    if (!list || IsEmptyDataset(dataset))
        return;
    AddRow(list, "SOP Class UID", Value(dataset, 0x00080016));
    AddRow(list, "Patient Orientation", Value(dataset, 0x00200020, TRUE));
    AddRow(list, "Manufacturer", Value(dataset, 0x00080070));
    AddRow(list, "Manufacturer Model", Value(dataset, 0x00081090));
    AddRow(list, "Station Name", Value(dataset, 0x00081010));
    AddRow(list, "Operator Name", Value(dataset, 0x00081070));
    AddRow(list, "Institution Name", Value(dataset, 0x00080080));
    AddRow(list, "Institution Department", Value(dataset, 0x00081040));
    if (DatasetHasEmbeddedFiles(dataset)) {
        CStringArray names;
        ListEmbeddedFileNames(dataset, names);
        CString joined;
        CString processing;
        for (const CString& name : names) {
            AppendText(joined, "; ", name);
            CString descriptive;
            // Asks the installed lookup about each embedded name. If several are recognised, the
            // last one supplies the text; if none is, or no lookup is installed, the row shows the
            // default sentence below.
            if (qm::pages::FindCaptureExtensionName(name, descriptive))
                processing = descriptive;
        }
        AddRow(list, "Embedded Files", OSPTranslate("This DICOM object contains embedded files"));
        AddRow(list, "Embedded UIDs", joined);
        AddRow(list, "Embedded File Processing",
               processing.IsEmpty() ? OSPTranslate("Application will process the display") : processing);
    }
    AutoSize(list);
}

void FillTechnicalImagePropertyList(CListCtrl* list, const Ko::Dicom::Dataset& dataset)
{
    if (!list || IsEmptyDataset(dataset))
        return;
    // A dataset without frames has no pixel data to describe, so not even blank rows are added.
    const UINT frames = GetDatasetFrameCount(dataset);
    if (frames == 0)
        return;
    // The compression is derived from the transfer syntax UID in (0002,0010), not from the pixel
    // data.
    const CompressionKind kind = GetTransferSyntaxCompressionKind(Value(dataset, 0x00020010));
    AddRow(list, "Compression", GetCompressionKindName(static_cast<unsigned long>(kind)));
    const CString photometric = GetDatasetPixelFormatName(dataset);
    AddRow(list, "Photometric", photometric.IsEmpty() ? OSPTranslate("None") : photometric);
    // Columns (0028,0011) go before rows (0028,0010), giving width by height: 2048 columns and
    // 1024 rows read "2048 x 1024".
    AddRow(list, "Dimensions", Pair(static_cast<long>(GetDicomInt64(dataset, 0x00280011)),
                                    static_cast<long>(GetDicomInt64(dataset, 0x00280010))));
    // Both values start at zero, so the row shows "0 x 0" if the call leaves them untouched.
    long dpiX = 0, dpiY = 0;
    GetPixelSpacing(dataset, dpiX, dpiY);
    AddRow(list, "Resolution", Pair(dpiX, dpiY));
    // These tags need no conversion, so a table drives them; the order here is the order of the
    // rows, and a tag with no value gives a blank row.
    static const struct {
        const char* name;
        uint32_t tag;
    } kRows[] = {{"Samples Per Pixel", 0x00280002}, {"Bits Allocated", 0x00280100},  {"Bits Stored", 0x00280101},
                 {"High Bit", 0x00280102},          {"Pixel Representation", 0x00280103},
                 {"Planar Configuration", 0x00280006}, {"Smallest Pixel Value", 0x00280106},
                 {"Largest Pixel Value", 0x00280107}};
    for (const auto& row : kRows)
        AddRow(list, row.name, Value(dataset, row.tag));
    AddRow(list, "Bits Per Pixel", Decimal(static_cast<long>(GetDatasetBitsPerPixel(dataset))));
    AddRow(list, "Frames", Decimal(static_cast<long>(frames)));
    if (IsStampOrThumbnail(dataset))
        AddRow(list, "Stamp", OSPTranslate("This is a Stamp image!"));
    AutoSize(list);
}

// Empties the property lists and, on request, the thumbnails. Windows of other types, such as the
// information box with the calibration note, keep their content.
void ClearImageInformationWindows(COCTRLPMultipleWindowControl* windows, BOOL clearThumbnails)
{
    if (!windows)
        return;
    for (int i = 0; i < windows->GetEntryCount(); ++i) {
        COCTRLPMultipleWindowControlEntry* entry = windows->GetEntryAt(i);
        // Entries are counted by index but their windows are fetched by key, and the two need not
        // be equal.
        CWnd* window = entry ? windows->GetEntryWindow(entry->key) : nullptr;
        if (auto* list = dynamic_cast<CListCtrl*>(window))
            list->DeleteAllItems();
        else if (auto* thumbnails = dynamic_cast<COIPThumbnailCtrl*>(window); thumbnails && clearThumbnails)
            thumbnails->RemoveAll();
    }
}

// Shows one dataset in the whole set of windows. The lists are cleared first because the fillers
// only append; thumbnails are kept, since they are not rebuilt here. For an empty dataset the
// fillers add nothing, so the lists end up blank.
void FillImageInformationWindows(COCTRLPMultipleWindowControl* windows, const Ko::Dicom::Dataset& dataset)
{
    if (!windows)
        return;
    ClearImageInformationWindows(windows, FALSE);
    // An absent window or one of another type becomes null, which the fillers accept, so a layout
    // may leave out some of the lists.
    auto listOf = [&](int key) { return dynamic_cast<CListCtrl*>(windows->GetEntryWindow(key)); };
    FillImagePropertyList(listOf(OCTRLP_INFO_IMAGE), dataset);
    FillSeriesPropertyList(listOf(OCTRLP_INFO_SERIES), dataset);
    FillStudyPropertyList(listOf(OCTRLP_INFO_STUDY), dataset);
    FillPatientPropertyList(listOf(OCTRLP_INFO_PATIENT), dataset);
    // Two fillers share the OCTRLP_INFO_MISC list, and their order puts the object rows above the
    // technical ones.
    FillDicomObjectPropertyList(listOf(OCTRLP_INFO_MISC), dataset);
    FillTechnicalImagePropertyList(listOf(OCTRLP_INFO_MISC), dataset);
    // A factor of 1.0 without the tag flag removes any "Calibrated" note left from the previous
    // image. A caller that knows the real calibration has to set it after this function, or it is
    // overwritten.
    ShowCalibrationNoteInWindows(windows, nullptr, nullptr, 1.0, FALSE);
}
