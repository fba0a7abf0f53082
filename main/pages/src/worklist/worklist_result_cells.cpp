/*
 * Turns a worklist answer into the text of its grid cells and prepares a query's identifier so
 * that answers can carry such values. WorklistCellText picks a reader for the column; the
 * tag-based ones go through FindElement, which looks at the top level first. Empty results become
 * a placeholder only at the end, so the combining step can still tell a missing value from a
 * present one. AddWorklistReturnKeys edits the caller's query in place. Nothing is remembered
 * between calls.
 */
#include "pages/worklist_result_cells.h"

#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/patient_alerts.h"
#include "dicom_adapters/patient_codes.h"
#include "utility/id_masker.h"
#include "utility/translator.h"

namespace qm::pages {

namespace {

constexpr const char* kMarkerStudyUid = "11.22.33.44.55.66.77.88.99.123456789";
constexpr const char* kMarkerName = "NotAllRecordsReturned^NotAllRecordsReturned";

// Indexed by the column number, so the order must follow the kWorklist values. One title too many
// does not compile, but one too few would leave a null pointer for WorklistColumnTitle to return.
const char* const kTitles[kWorklistColumnCount] = {
    "Patient ID",         "Name",        "Gender",     "Birthdate",       "Accession Number", "Modality",
    "Procedure ID",       "Procedure Description",    "Start Date",      "Start Time",       "Station AE Title",
    "Referring Doctor",   "Location",    "Notes",      "Study Instance UID", "Species",       "Breed",
};

Ko::Dicom::Element FindElement(const Ko::Dicom::Dataset& answer, uint32_t tag)
{
    // Tag 0 marks an element that was not found. A top-level element wins even when its value is
    // empty; the wider search runs only when the tag is absent there.
    Ko::Dicom::Element top = answer.GetElement(tag);
    if (top.GetTag() != 0)
        return top;
    return FindDicomElement(answer, tag);
}

CString DateCell(const Ko::Dicom::Dataset& answer, uint32_t tag)
{
    Ko::Dicom::Element element = FindElement(answer, tag);
    return element.GetTag() != 0 ? FormatElementDate(element, "", TRUE) : CString();
}

CString TimeCell(const Ko::Dicom::Dataset& answer, uint32_t tag)
{
    Ko::Dicom::Element element = FindElement(answer, tag);
    return element.GetTag() != 0 ? FormatElementTime(element, "", TRUE) : CString();
}

CString Notes(const Ko::Dicom::Dataset& answer)
{
    CString joined;
    for (const CString& part :
         {GetPatientAllergies(answer), GetMedicalAlerts(answer), GetPregnancyStatusText(answer, FALSE),
          GetSpecialNeeds(answer), GetPatientComments(answer)}) {
        // The separator depends on what is already joined, not on the position in the list, so
        // skipped parts leave no stray one: "Latex", three empty parts and "Deaf" give "Latex;
        // Deaf".
        if (part.IsEmpty())
            continue;
        if (!joined.IsEmpty())
            joined += "; ";
        joined += part;
    }
    return joined;
}

}  // namespace

const char* WorklistColumnTitle(int column)
{
    return column >= 0 && column < kWorklistColumnCount ? kTitles[column] : "";
}

CString FindWorklistText(const Ko::Dicom::Dataset& answer, uint32_t tag)
{
    Ko::Dicom::Element element = FindElement(answer, tag);
    if (element.GetTag() == 0)
        return CString();
    // Several values end up in one cell, parted by "; ". Trimming makes a value of blanks count as
    // empty and keeps padding out of the marker comparison.
    CString text = GetElementText(element, TRUE, "; ");
    text.Trim();
    return text;
}

CString CombineRequestedAndScheduled(const CString& requested, const CString& scheduled)
{
    // Requested "A1" and scheduled "B2" give "R(A1) S(B2)", and equal values are still both shown.
    // If one is empty the other stands without a letter; if both are, the result is empty and the
    // cell gets its placeholder.
    if (!requested.IsEmpty() && !scheduled.IsEmpty()) {
        CString both;
        both.Format("R(%s) S(%s)", requested.GetString(), scheduled.GetString());
        return both;
    }
    return requested.IsEmpty() ? scheduled : requested;
}

CString WorklistCellText(const Ko::Dicom::Dataset& answer, int column)
{
    CString text;
    switch (column) {
    case kWorklistPatientId: {
        const CString id = FindWorklistText(answer, 0x00100020);
        // The masker sees only non-empty IDs; an empty one goes on to the placeholder below.
        text = id.IsEmpty() ? id : OSPGetIDMasker().MaskID(id);
        break;
    }
    case kWorklistName: text = FindWorklistText(answer, 0x00100010); break;
    case kWorklistGender: text = FindWorklistText(answer, 0x00100040); break;
    case kWorklistBirthdate: text = DateCell(answer, 0x00100030); break;
    case kWorklistAccession: text = FindWorklistText(answer, 0x00080050); break;
    case kWorklistModality: text = FindWorklistText(answer, 0x00080060); break;
    case kWorklistProcedureId:
        text = CombineRequestedAndScheduled(FindWorklistText(answer, 0x00401001), FindWorklistText(answer, 0x00400009));
        break;
    case kWorklistProcedureDescription:
        text = CombineRequestedAndScheduled(FindWorklistText(answer, 0x00321060), FindWorklistText(answer, 0x00400007));
        break;
    case kWorklistStartDate: text = DateCell(answer, 0x00400002); break;
    case kWorklistStartTime: text = TimeCell(answer, 0x00400003); break;
    case kWorklistStationAe: text = FindWorklistText(answer, 0x00400001); break;
    case kWorklistReferringDoctor: text = FindWorklistText(answer, 0x00080090); break;
    case kWorklistLocation:
        text = CombineRequestedAndScheduled(FindWorklistText(answer, 0x00401005), FindWorklistText(answer, 0x00400011));
        break;
    // Leaves before the placeholder, so an answer without notes shows a blank cell. Species and
    // breed also return early, with "-" instead.
    case kWorklistNotes: return Notes(answer);
    case kWorklistStudyUid: text = FindWorklistText(answer, 0x0020000D); break;
    case kWorklistSpecies:
        text = FindPatientSpeciesEntry(answer) ? GetPatientSpeciesGroupNameFromDataset(answer) : CString();
        return text.IsEmpty() ? CString("-") : text;
    case kWorklistBreed:
        text = GetPatientBreedShortName(answer);
        return text.IsEmpty() ? CString("-") : text;
    default: return CString();
    }
    return text.IsEmpty() ? CString(OSPTranslate("Not Provided")) : text;
}

BOOL IsWorklistMarkerEntry(const Ko::Dicom::Dataset& answer)
{
    // Either value is enough to mark the entry. Both comparisons are case-sensitive and cover the
    // whole trimmed text.
    return FindWorklistText(answer, 0x0020000D) == kMarkerStudyUid ||
           FindWorklistText(answer, 0x00100010) == kMarkerName;
}

void AddWorklistReturnKeys(const Ko::Dicom::Dataset& identifier)
{
    constexpr uint32_t kStepSequence = 0x00400100;
    const uint32_t top[] = {0x00080005, 0x00100010, 0x00100020, 0x00100030, 0x00100040, 0x00101000,
                            0x00080050, 0x00401001, 0x00321060, 0x00080090, 0x00401005, 0x00102110,
                            0x00102000, 0x001021C0, 0x00380050, 0x00104000, 0x0020000D, 0x00102201,
                            0x00102292, 0x00081030, 0x00200010, 0x00102297, 0x00102298, 0x00101081};
    const uint32_t step[] = {0x00080060, 0x00400001, 0x00400002, 0x00400003, 0x00400009, 0x00400007, 0x00400011};
    Ko::Dicom::Dataset item = AddSequenceItem(identifier, kStepSequence);
    for (uint32_t tag : step) {
        // A value typed for a scheduled step arrives at the top level and has to move into the
        // sequence item: "CT" as modality leaves the identifier and reappears in the item. Without
        // a typed value the item gets an empty key, which asks for the attribute without filtering
        // on it.
        Ko::Dicom::Element typed = identifier.Remove(tag);
        if (typed.GetTag() != 0) {
            CStringArray values;
            GetElementStrings(typed, values);
            SetDicomStrings(item, tag, values, TRUE);
        } else {
            SetDicomString(item, tag, "", TRUE);
        }
    }
    // Only absent keys are added, so values typed as filters survive.
    for (uint32_t tag : top)
        if (!identifier.Contains(tag))
            SetDicomString(identifier, tag, "", TRUE);
    // The coded species and breed: an empty sequence asks for all of it.
    for (uint32_t tag : {0x00102202u, 0x00102293u})
        if (!identifier.Contains(tag))
            identifier.GetOrCreate(tag);
}

}  // namespace qm::pages
