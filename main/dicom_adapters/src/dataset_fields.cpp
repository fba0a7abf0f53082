/*
 * Derives facts from DICOM datasets, such as dates, modality, SOP class and descriptions, and
 * rewrites some attributes, among them patient ids and modality lists. Date lookups try several
 * tags in a fixed priority and treat 0.0 as not found. Functions that change text read the value,
 * work on a copy and write it back only when there is something to write. A const Dataset& does
 * not protect the contents here: the setters change the caller's dataset through it.
 */
#include "dicom_adapters/dataset_fields.h"

#include <ctime>

#include "dicom_adapters/dataset_emptiness.h"
#include "dicom_adapters/dimse_status_text.h"
#include "utility/date_time_text.h"
#include "utility/file_names.h"
#include "utility/string_array.h"
#include "utility/text_parsing.h"
#include "utility/text_splitter.h"
#include "utility/translator.h"

using Ko::Dicom::Dataset;
using Ko::Dicom::Element;

namespace {

constexpr uint32_t kModality = 0x00080060;
constexpr uint32_t kModalitiesInStudy = 0x00080061;
constexpr uint32_t kDatasetFieldsPatientName = 0x00100010;
constexpr uint32_t kPatientId = 0x00100020;
constexpr uint32_t kOtherPatientIds = 0x00101000;

struct DatePair {
    uint32_t date;
    uint32_t time;
};
constexpr DatePair kAcquisition{0x00080022, 0x00080032};
constexpr DatePair kContent{0x00080023, 0x00080033};
constexpr DatePair kDatasetFieldsSeries{0x00080021, 0x00080031};
constexpr DatePair kDatasetFieldsStudy{0x00080020, 0x00080030};

// The order of pairs is the priority, and the first non-zero date wins. As 0.0 means not found, a
// stored moment equal to the DATE zero point cannot be told from a missing one.
DATE FirstOf(const Dataset& dataset, std::initializer_list<DatePair> pairs)
{
    for (const DatePair& pair : pairs) {
        const DATE value = GetDicomDateTime(dataset, pair.date, pair.time);
        if (value != 0.0)
            return value;
    }
    return 0.0;
}

int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

}  // namespace

DATE GetPatientBirthDateTime(const Dataset& dataset) { return GetDicomDateTime(dataset, 0x00100030, 0x00100032); }

// Falls back from the most specific moment to the most general: the combined acquisition date and
// time, then the acquisition, content, series and study pairs.
DATE GetImageDateTime(const Dataset& dataset)
{
    const DATE acquisition = GetDicomDateTimeValue(dataset, 0x0008002A);
    return acquisition != 0.0 ? acquisition : FirstOf(dataset, {kAcquisition, kContent, kDatasetFieldsSeries, kDatasetFieldsStudy});
}

// Uses the same pairs as GetImageDateTime but starts at the study, so images of one study tend to
// share the result.
DATE GetStudyOrLaterDateTime(const Dataset& dataset)
{
    return FirstOf(dataset, {kDatasetFieldsStudy, kDatasetFieldsSeries, kAcquisition, kContent});
}

// Stops at the acquisition tags, so it can return 0.0 where GetImageDateTime still finds a
// content, series or study date.
DATE GetAcquisitionDateTime(const Dataset& dataset)
{
    const DATE value = GetDicomDateTimeValue(dataset, 0x0008002A);
    return value != 0.0 ? value : GetDicomDateTime(dataset, kAcquisition.date, kAcquisition.time);
}

// The first item of the scheduled step sequence is preferred and the dataset's own top level is
// the fallback. The range comes from the same level as the returned date: when the item has no
// usable date, the range read from it is overwritten by the top-level one.
DATE GetScheduledStepDateTime(const Dataset& dataset, DicomDateRange* range)
{
    if (range)
        *range = {0.0, 0.0};
    const Element steps = FindDicomElement(dataset, 0x00400100);
    if (!!steps && steps.GetCount() > 0) {
        const Dataset item = steps.GetItem(0);
        if (!!item) {
            const DATE value = GetDicomDateTime(item, 0x00400002, 0x00400003);
            if (range)
                *range = GetDicomDateRange(item, 0x00400002);
            if (value != 0.0)
                return value;
        }
    }
    if (range)
        *range = GetDicomDateRange(dataset, 0x00400002);
    return GetDicomDateTime(dataset, 0x00400002, 0x00400003);
}

// Returns -1 when the stored date is earlier, 0 when equal and 1 when later. Whole DATE values are
// compared, so a stored 45000.0 against 45000.5 gives -1; pass a date without a time part to
// compare days.
int CompareDicomDate(const Dataset& dataset, uint32_t tag, DATE date)
{
    const DATE stored = GetDicomDate(dataset, tag);
    if (stored < date)
        return -1;
    return stored == date ? 0 : 1;
}

int CompareDicomDate(const Dataset& dataset, DATE date) { return CompareDicomDate(dataset, kContent.date, date); }

CString FormatImageDateTime(const Dataset& dataset, const char* defaultText)
{
    const DATE value = GetImageDateTime(dataset);
    if (value == 0.0)
        return defaultText ? defaultText : "";
    const COleDateTime date(value);
    // The time is shown only when the value has one; otherwise just the date is formatted.
    return OSPHasTimeOfDay(value) ? date.Format("%c") : date.Format(VAR_DATEVALUEONLY, LANG_USER_DEFAULT);
}

// Ages are padded to three digits and given in years, so 7 becomes 007Y and 42 becomes 042Y. A
// missing birth date or an age below one year gives an empty text.
CString FormatPatientAge(const Dataset& dataset)
{
    const DATE birth = GetPatientBirthDateTime(dataset);
    if (birth == 0.0)
        return CString();
    const int years = OSPAgeInYears(birth);
    if (years <= 0)
        return CString();
    CString text;
    text.Format("%03luY", static_cast<unsigned long>(years));
    return text;
}

BOOL SetContentDateTimeToNow(const Dataset& dataset)
{
    // One reading of the clock serves both attributes, so date and time cannot fall on different
    // sides of midnight. If the date cannot be written, the time is not attempted.
    const COleDateTime now = COleDateTime::GetCurrentTime();
    return SetDicomDate(dataset, kContent.date, now, TRUE) && SetDicomTime(dataset, kContent.time, now, TRUE);
}

CString GetModality(const Dataset& dataset) { return !dataset ? CString() : GetDicomString(dataset, kModality); }

BOOL IsModality(const Dataset& dataset, const char* modality)
{
    // A null dataset has an empty modality, and a null argument is compared as empty text, so
    // these two match.
    return GetModality(dataset).CompareNoCase(modality ? modality : "") == 0;
}

CString GetSopClassUid(const Dataset& dataset)
{
    // The class in the file meta group takes precedence; the dataset's own SOP class is read only
    // when that one is empty.
    const CString media = GetDicomString(dataset, 0x00020002);
    return media.IsEmpty() ? GetDicomString(dataset, 0x00080016) : media;
}

BOOL IsSopClass(const Dataset& dataset, const char* uid)
{
    return GetSopClassUid(dataset).CompareNoCase(uid ? uid : "") == 0;
}

// The modality decides before the body part: DX with CHEST gives Dental Exam, while CR with CHEST
// gives CHEST Exam. General Exam is left when neither says anything.
CString GetExamDescription(const Dataset& dataset)
{
    if (!dataset)
        return CString();
    const CString modality = GetModality(dataset);
    if (modality.CompareNoCase("PX") == 0 || modality.CompareNoCase("DX") == 0 || modality.CompareNoCase("IO") == 0)
        return "Dental Exam";
    if (modality.CompareNoCase("M3D") == 0)
        return "STL Volume";
    const CString bodyPart = GetDicomString(dataset, 0x00180015);
    if (!bodyPart.IsEmpty()) {
        CString text;
        text.Format("%s Exam", bodyPart.GetString());
        return text;
    }
    return "General Exam";
}

// A null dataset sorts before one that exists and two null datasets are equal, which gives sorting
// a defined order. The result is reduced to -1, 0 or 1.
int CompareDicomText(const Dataset& first, const Dataset& second, uint32_t tag, BOOL exact)
{
    if (!first && !second)
        return 0;
    if (!first)
        return -1;
    if (!second)
        return 1;
    const CString a = GetDicomString(first, tag, TRUE, "; ");
    const CString b = GetDicomString(second, tag, TRUE, "; ");
    return Sign(exact ? a.Compare(b) : a.CompareNoCase(b));
}

// An empty text in first acts as a wildcard and gives 0 against anything. Only first is treated
// this way, so swapping the arguments can change the answer. A null first is no wildcard and
// follows the rules of CompareDicomText.
int CompareDicomTextIfPresent(const Dataset& first, const Dataset& second, uint32_t tag, BOOL exact)
{
    if (!!first && GetDicomString(first, tag, TRUE, "; ").IsEmpty())
        return 0;
    return CompareDicomText(first, second, tag, exact);
}

// Reports whether a letter really changed, which lets callers skip needless writes.
BOOL UppercaseText(CString& text)
{
    if (text.IsEmpty())
        return FALSE;
    const CString before = text;
    text.MakeUpper();
    return text != before;
}

// FALSE covers a missing name, a name already in upper case and a failed write.
BOOL NormalisePatientName(const Dataset& dataset)
{
    CString name = GetDicomString(dataset, kDatasetFieldsPatientName);
    if (name.IsEmpty() || !UppercaseText(name))
        return FALSE;
    return SetDicomString(dataset, kDatasetFieldsPatientName, name, TRUE);
}

BOOL CopyDicomElement(const Dataset& source, const Dataset& target, uint32_t tag)
{
    if (!source || !target)
        return FALSE;
    const Element element = source.GetElement(tag);
    if (!element)
        return FALSE;
    // The source element is known to exist by now, so a tag missing from the source leaves the
    // target's element in place.
    target.Remove(tag);
    return target.Insert(element.Clone());
}

// Appends the source text behind the target's: CT and MR with separator ; give CT;MR. There is no
// check for duplicates, so merging the same source again gives CT;MR;MR. An empty source text
// leaves the target as it was.
void MergeDicomText(const Dataset& source, const Dataset& target, uint32_t tag, const char* separator)
{
    if (!source || !target)
        return;
    const Element element = source.GetElement(tag);
    if (!element || element.GetValueKind() != Ko::Dicom::ValueKind::Text)
        return;
    const char* joiner = separator ? separator : "";
    const CString added = GetElementText(element, TRUE, joiner);
    if (added.IsEmpty())
        return;
    const Element present = target.GetElement(tag);
    CString text = !!present ? GetElementText(present, TRUE, joiner) : CString();
    if (!text.IsEmpty())
        text += joiner;
    text += added;
    SetDicomString(target, tag, text, TRUE);
}

void MergeDicomText(const Dataset& source, const Dataset& target, const std::vector<uint32_t>& tags,
                    const char* separator)
{
    for (uint32_t tag : tags)
        MergeDicomText(source, target, tag, separator);
}

// Moves the old id into the other patient ids and takes the new one out of them. With id A, others
// B and newId B, the result is id B, others A. The same id, compared with case, changes nothing
// and returns FALSE. A null newId is treated as an empty id.
BOOL ChangePatientId(const Dataset& dataset, const char* newId)
{
    if (!dataset)
        return FALSE;
    const CString wanted = newId ? newId : "";
    const CString current = GetDicomString(dataset, kPatientId);
    if (current == wanted)
        return FALSE;
    CStringArray others;
    GetDicomStrings(dataset, kOtherPatientIds, others);
    if (!current.IsEmpty())
        OSPAddUniqueString(current, others, TRUE);
    OSPRemoveString(others, wanted, TRUE);
    SetDicomString(dataset, kPatientId, wanted, TRUE);
    SetDicomStrings(dataset, kOtherPatientIds, others, TRUE);
    return TRUE;
}

// Accepts both the semicolon and the backslash, which DICOM puts between values, so CT;MR\PT
// yields three codes.
void SplitModalityCodes(const char* text, CStringArray& codes)
{
    OSPSplitText(text, codes, ";\\", TRUE, FALSE);
}

BOOL AddModalitiesInStudy(const Dataset& dataset, const char* text, BOOL create, BOOL sort)
{
    if (!dataset || !text || !*text)
        return FALSE;
    CStringArray codes;
    SplitModalityCodes(text, codes);
    return AddModalityCodesInStudy(dataset, codes, create, sort);
}

BOOL AddModalityCodesInStudy(const Dataset& dataset, const CStringArray& codes, BOOL create, BOOL sort)
{
    if (!dataset)
        return FALSE;
    CStringArray list;
    GetDicomStrings(dataset, kModalitiesInStudy, list);
    // A dataset that lists no modalities in study yet starts from its own modality, so that code
    // is not lost when others are added.
    if (list.GetSize() == 0)
        GetDicomStrings(dataset, kModality, list);
    bool added = false;
    for (INT_PTR i = 0; i < codes.GetSize(); ++i) {
        if (codes[i].IsEmpty())
            continue;
        // A negative result is taken to mean that the code was not in the list before.
        if (OSPAddUniqueString(codes[i], list, FALSE) < 0)
            added = true;
    }
    // Sorting alone is no reason to write: the list is stored only when a code was added or the
    // attribute has to be created.
    if (list.GetSize() > 1 && sort)
        OSPSortStringArray(list, FALSE);
    if (added) {
        SetDicomStrings(dataset, kModalitiesInStudy, list, create);
        // The plain modality is updated only where it exists already.
        if (dataset.Contains(kModality))
            SetDicomStrings(dataset, kModality, list, FALSE);
        return TRUE;
    }
    // Creates the attribute from what is known even when no code was new. The result stays FALSE,
    // so FALSE means no code was added, not that the dataset is unchanged.
    if (create && !dataset.Contains(kModalitiesInStudy))
        SetDicomStrings(dataset, kModalitiesInStudy, list, TRUE);
    return FALSE;
}

// Appends a new, empty item and returns it for the caller to fill. A null dataset is returned when
// the tag is not a sequence or the item cannot be stored.
Dataset AddSequenceItem(const Dataset& dataset, uint32_t tag)
{
    if (!dataset)
        return Dataset(nullptr);
    const Element element = dataset.GetOrCreate(tag);
    if (!element || element.GetVR() != qm::dicom::kVrSQ)
        return Dataset(nullptr);
    Dataset item;
    // Setting the item at the current count appends it: with two items present, the new one gets
    // index 2.
    if (!item || !element.SetItem(element.GetCount(), item))
        return Dataset(nullptr);
    return item;
}

// A limit from 1 to 9 is refused. Zero or a negative limit means no shortening, but the prefix
// grouping still runs.
BOOL ShortenTextValues(const Dataset& dataset, uint32_t tag, int maximumLength)
{
    if (!dataset || (maximumLength >= 1 && maximumLength <= 9))
        return FALSE;
    const Element element = FindDicomElement(dataset, tag);
    if (!element || element.GetValueKind() != Ko::Dicom::ValueKind::Text || element.GetCount() == 0)
        return FALSE;
    CStringArray values;
    GetElementStrings(element, values);
    bool changed = false;
    for (INT_PTR i = 0; i < values.GetSize(); ++i) {
        CString value = values[i];
        OSPGroupNumberPrefix(value, "PA");
        // The appended dots and blank take four characters, so the result is exactly as long as
        // allowed: with a limit of 16, a text of 20 keeps 12 characters plus the 4. The length is
        // measured after the prefix grouping.
        if (maximumLength > 0 && value.GetLength() > maximumLength)
            value = value.Left(maximumLength - 4) + " ...";
        if (value != values[i]) {
            values[i] = value;
            changed = true;
        }
    }
    return changed && SetElementStrings(element, values);
}

namespace {

CString MediaFilePrefix(const Dataset& dataset)
{
    CString prefix = !dataset ? CString() : GetDicomString(dataset, kModalitiesInStudy);
    if (prefix.IsEmpty())
        prefix = "IMG";
    return prefix;
}

}  // namespace

CString NewMediaFileName(const char* folder, const Dataset& dataset)
{
    return OSPMakeUniqueShortFilePath(folder, MediaFilePrefix(dataset), "");
}

CString NewMediaFileName(const char* folder, const Dataset& dataset, MediaFileNumbers& numbers)
{
    const CString prefix = MediaFilePrefix(dataset);
    // The entry is looked up by prefix, so files with different prefixes do not share a number.
    return OSPMakeUniqueShortFilePath(folder, prefix, "", numbers[prefix.GetString()]);
}

// In a storage commitment report, event type 1 stands for success without failures.
BOOL IsStorageCommitmentSuccess(const Dataset& report) { return GetDicomInt64(report, 0x00001002) == 1; }

// The reason is taken from the first item of the failed instance sequence, or from the report
// itself when there is no such item. Reasons of further failed instances are not reported. A
// reason of 0 counts as none given and yields the general text.
CString GetCommitmentFailureText(const Dataset& report)
{
    if (!report)
        return CString();
    Dataset holder = report;
    const Element failed = report.GetElement(0x00081198);
    if (!!failed && failed.GetVR() == qm::dicom::kVrSQ && failed.GetCount() > 0 && !!failed.GetItem(0))
        holder = failed.GetItem(0);
    const int64_t reason = GetDicomInt64(holder, 0x00081197);
    if (reason == 0)
        return OSPTranslate("General Failure");
    return qm::dicom::ToCString(DimseStatusText(static_cast<uint32_t>(reason)));
}
