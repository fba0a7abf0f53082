/*
 * Holds a list of image wrappers and answers questions across them: selection, first known patient
 * and study values, next free numbers, grouping, sorting and the renaming of studies and series.
 * The methods walk the list in order and read values straight from each wrapper's dataset, where a
 * missing dataset mostly counts as empty text or is passed over. The list owns its wrappers and
 * deletes them when it is destroyed, yet several methods hand the same pointers to another list or
 * array, so ownership has to be settled by the caller. Selection lives on two levels, the wrapper
 * and its frames, and frames exist only once a wrapper has loaded its images. MarkSameTeethSeries
 * has to run before a sort that reverses teeth series, since it sets the flags such a sort reads.
 */
#include "dicom_adapters/image_wrapper_list.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/derived_instances.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/study_series_accumulator.h"
#include "dicom_adapters/teeth_coding.h"
#include "dicom_adapters/uid_generation.h"
#include "utility/last_error.h"
#include "utility/paths_status.h"
#include "utility/string_array.h"
#include "utility/string_counter.h"
#include "utility/translator.h"

namespace {

constexpr uint32_t kImageWrapperListSopInstanceUid = 0x00080018;
constexpr uint32_t kImageWrapperListStudyDate = 0x00080020, kSeriesDate = 0x00080021;
constexpr uint32_t kStudyTime = 0x00080030, kSeriesTime = 0x00080031;
constexpr uint32_t kImageWrapperListModality = 0x00080060;
constexpr uint32_t kImageWrapperListPatientName = 0x00100010, kPatientId = 0x00100020;
constexpr uint32_t kBirthDate = 0x00100030, kBirthTime = 0x00100032;
constexpr uint32_t kImageWrapperListStudyUid = 0x0020000D, kSeriesUid = 0x0020000E;
constexpr uint32_t kImageWrapperListSeriesNumber = 0x00200011, kInstanceNumber = 0x00200013;
// The longest UID that DICOM permits; RenameSeriesByModality keeps its suffixed UIDs within it.
constexpr int kImageWrapperListMaximumUidLength = 64;

// A wrapper without a dataset reads as empty text, so callers can compare values without testing
// for one.
CString Value(const CKoDicomImageWrapper* wrapper, uint32_t tag)
{
    return wrapper->Get() ? GetDicomString(*wrapper, tag) : CString();
}

// Series and Instance Numbers are IS texts, which the binary number reader
// does not take.
int64_t ImageWrapperListNumber(const CKoDicomImageWrapper* wrapper, uint32_t tag)
{
    const CString text = Value(wrapper, tag);
    // Leading digits are enough: "12 " gives 12, and a text that does not begin with a number
    // gives 0, the same as a missing one.
    return text.IsEmpty() ? 0 : std::strtoll(text.GetString(), nullptr, 10);
}

// Null counts as empty text, so a null argument equals a missing value. Methods that want an empty
// argument to mean "no filter" have to test it with Empty first.
bool Equal(const CString& value, const char* text) { return value.CompareNoCase(text ? text : "") == 0; }

bool Empty(const char* text) { return !text || !*text; }

// What identifies a patient when wrappers are compared. Empty texts and a birth of 0 stand for
// values that are not known.
struct PatientKeys {
    CString id;
    CString name;
    DATE birth = 0;
};

PatientKeys KeysOf(const CKoDicomImageWrapper* wrapper)
{
    PatientKeys keys;
    if (!wrapper->Get())
        return keys;
    keys.id = GetDicomString(*wrapper, kPatientId);
    keys.name = GetDicomString(*wrapper, kImageWrapperListPatientName);
    keys.birth = GetDicomDateTime(*wrapper, kBirthDate, kBirthTime);
    return keys;
}

BOOL KeysMatch(BOOL strict, const PatientKeys& reference, const PatientKeys& compared)
{
    return PatientKeysMatch(strict, reference.id, reference.name, reference.birth, compared.id, compared.name,
                            compared.birth);
}

// Images that are neither primary nor secondary, or that are ghosted, are hidden. A wrapper
// without a dataset does not count as hidden.
bool IsHidden(const CKoDicomImageWrapper* wrapper)
{
    return wrapper->Get() && (!HasPrimaryOrSecondaryImageType(*wrapper) || IsImageGhosted(*wrapper));
}

bool IsRetaken(const CKoDicomImageWrapper* wrapper) { return wrapper->Get() && IsImageRetaken(*wrapper); }

// What the sorts compare of one wrapper, read from its dataset once: read
// at each comparison, the date and time texts were parsed again for every
// pair the sort looked at.
struct WrapperSortKeys {
    CKoDicomImageWrapper* wrapper = nullptr;
    ImageDatasetOrder order;
    CString studyUid;
    CString seriesUid;
    int64_t instanceNumber = 0;
};

// Reads only the fields the given kind compares; the others keep their defaults, so keys made for
// one kind must not be used with another.
WrapperSortKeys SortKeysOf(CKoDicomImageWrapper* wrapper, int kind)
{
    WrapperSortKeys keys;
    keys.wrapper = wrapper;
    if (kind == WrapperSortStudySeries) {
        keys.studyUid = Value(wrapper, kImageWrapperListStudyUid);
        keys.seriesUid = Value(wrapper, kSeriesUid);
        keys.instanceNumber = ImageWrapperListNumber(wrapper, kInstanceNumber);
    } else {
        keys.order = GetImageDatasetOrder(*wrapper);
    }
    return keys;
}

// Orders by study, then series, then Instance Number. UIDs compare as text, which puts "1.2.10"
// before "1.2.9", while instance numbers compare as numbers, so 9 comes before 10.
int CompareStudySeries(const WrapperSortKeys& a, const WrapperSortKeys& b)
{
    int order = a.studyUid.Compare(b.studyUid);
    if (order == 0)
        order = a.seriesUid.Compare(b.seriesUid);
    if (order != 0)
        return order;
    // Compared and not subtracted, because the difference of two 64-bit numbers may not fit the
    // int result.
    return a.instanceNumber < b.instanceNumber ? -1 : a.instanceNumber > b.instanceNumber ? 1 : 0;
}

// -1, 0 or 1 as the kind orders the two (teeth series aside).
int CompareForKind(const WrapperSortKeys& a, const WrapperSortKeys& b, int kind)
{
    return kind == WrapperSortStudySeries ? CompareStudySeries(a, b) : CompareImageDatasetOrders(a.order, b.order);
}

// Whether the pair (previous, current) swaps under the kind.
bool ShouldSwap(const WrapperSortKeys& previous, const WrapperSortKeys& current, int kind)
{
    // One wrapper of the pair in a teeth series is enough to reverse the direction for the pair.
    const bool teeth = previous.wrapper->sameTeethSeries || current.wrapper->sameTeethSeries;
    const int order = CompareForKind(previous, current, kind);
    switch (kind) {
    case WrapperSortAscending: return order > 0;
    case WrapperSortDescending: return order < 0;
    case WrapperSortAscendingTeethReversed: return teeth ? order < 0 : order > 0;
    case WrapperSortDescendingTeethReversed: return teeth ? order > 0 : order < 0;
    case WrapperSortStudySeries: return order > 0;
    default: return false;
    }
}

// The kinds whose order of two wrappers depends on those two alone (not on
// a teeth series either belongs to), so that any stable sort gives the
// order the pairwise swaps give.
bool IsPlainOrder(int kind)
{
    return kind == WrapperSortAscending || kind == WrapperSortDescending || kind == WrapperSortStudySeries;
}

// The range test depends on the kinds being numbered in one run from WrapperSortAscending to
// WrapperSortStudySeries. A new kind has to lie inside that run.
bool IsSortKind(int kind) { return kind >= WrapperSortAscending && kind <= WrapperSortStudySeries; }

// Exchanges neighbours in repeated passes and stops after a pass without a swap. The test must
// therefore answer false for two equal items; otherwise they would change places for ever. It also
// keeps equal items in their order.
template <class Item, class Swap>
void BubbleSort(CArray<Item>& items, Swap swap)
{
    if (items.GetSize() < 2)
        return;
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (INT_PTR i = 1; i < items.GetSize(); ++i)
            if (swap(items[i - 1], items[i])) {
                Item held = items[i - 1];
                items[i - 1] = items[i];
                items[i] = held;
                swapped = true;
            }
    }
}

// The two arrays belong together by position: "CT" is at index 3 and gives ".4". Modalities that
// are not listed share ".8". The suffixes end up in series UIDs, so reordering one array alone
// would change which series an image joins.
const char* ModalitySuffix(const CString& modality)
{
    static const char* const kModalities[] = {"PX", "DX", "XC", "CT", "CR", "MR", "OT"};
    static const char* const kSuffixes[] = {".1", ".2", ".3", ".4", ".5", ".6", ".7"};
    for (size_t i = 0; i < std::size(kModalities); ++i)
        if (modality.CompareNoCase(kModalities[i]) == 0)
            return kSuffixes[i];
    return ".8";
}

}  // namespace

// Deletes the wrappers still in the list. A list that merely borrows its pointers has to be
// emptied without deleting before it goes out of scope.
CKoDicomImageWrapperList::~CKoDicomImageWrapperList() { DeleteAll(); }

CKoDicomImageWrapper* CKoDicomImageWrapperList::GetAt(INT_PTR index) const
{
    return index >= 0 && index < m_wrappers.GetSize() ? m_wrappers[index] : nullptr;
}

// The list takes ownership; null is ignored, which is why the other methods follow the stored
// pointers without a test. Duplicates are not looked for, and a wrapper added twice would be
// deleted twice.
void CKoDicomImageWrapperList::Add(CKoDicomImageWrapper* wrapper)
{
    if (wrapper)
        m_wrappers.Add(wrapper);
}

BOOL CKoDicomImageWrapperList::Contains(const CKoDicomImageWrapper* wrapper) const
{
    return IndexOf(this, wrapper) >= 0;
}

// Takes the wrapper out without deleting it, so ownership passes back to the caller. Delete does
// the same search but frees the wrapper as well.
void CKoDicomImageWrapperList::Remove(const CKoDicomImageWrapper* wrapper)
{
    const INT_PTR at = IndexOf(this, wrapper);
    if (at >= 0)
        m_wrappers.RemoveAt(at);
}

void CKoDicomImageWrapperList::DeleteAt(INT_PTR index)
{
    if (index < 0 || index >= m_wrappers.GetSize())
        return;
    delete m_wrappers[index];
    m_wrappers.RemoveAt(index);
}

// An unknown wrapper gives index -1, which DeleteAt ignores.
void CKoDicomImageWrapperList::Delete(const CKoDicomImageWrapper* wrapper)
{
    if (wrapper)
        DeleteAt(IndexOf(this, wrapper));
}

void CKoDicomImageWrapperList::DeleteAll()
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        delete m_wrappers[i];
    m_wrappers.RemoveAll();
}

// The wrapper joins the list only after its file has loaded. On failure null is returned, the list
// is unchanged and OSPLastError holds the reason.
CKoDicomImageWrapper* CKoDicomImageWrapperList::AddFromFile(const char* path)
{
    if (!path || !OSPFileExists(path)) {
        OSPLastError = OSPTranslate("The file did not exist");
        return nullptr;
    }
    auto* wrapper = new CKoDicomImageWrapper;
    if (!wrapper->LoadFromFile(path)) {
        delete wrapper;
        return nullptr;
    }
    m_wrappers.Add(wrapper);
    return wrapper;
}

// A null dataset adds nothing and gives null. The returned wrapper belongs to the list.
CKoDicomImageWrapper* CKoDicomImageWrapperList::AddDataset(const Ko::Dicom::Dataset& dataset)
{
    if (!dataset)
        return nullptr;
    auto* wrapper = new CKoDicomImageWrapper;
    wrapper->Attach(dataset);
    m_wrappers.Add(wrapper);
    return wrapper;
}

// With clone the wrappers work on copies, so later edits do not reach the caller's datasets. A
// dataset that AddDataset rejects makes the result FALSE, but those after it are still added.
BOOL CKoDicomImageWrapperList::AddDatasets(const std::vector<Ko::Dicom::Dataset>& datasets, BOOL clone,
                                           bool selectedValue, bool retrievedValue)
{
    BOOL all = TRUE;
    for (const Ko::Dicom::Dataset& dataset : datasets) {
        Ko::Dicom::Dataset added = dataset;
        if (clone) {
            added = dataset.Clone();
            if (!added)
                continue;
        }
        CKoDicomImageWrapper* wrapper = AddDataset(added);
        if (!wrapper) {
            all = FALSE;
            continue;
        }
        wrapper->selected = selectedValue;
        wrapper->retrieved = retrievedValue;
    }
    return all;
}

// Moves the wrappers over and skips those this list already has. The other list is emptied without
// deleting, because from here on this list alone owns them.
void CKoDicomImageWrapperList::AppendUnique(CKoDicomImageWrapperList& other)
{
    for (INT_PTR i = 0; i < other.m_wrappers.GetSize(); ++i)
        if (!Contains(other.m_wrappers[i]))
            m_wrappers.Add(other.m_wrappers[i]);
    other.m_wrappers.RemoveAll();
}

// Searches loaded frames only; a wrapper whose images have not been loaded cannot be found by
// frame id, image or frame.
CKoDicomImageWrapper* CKoDicomImageWrapperList::FindByFrameId(uint64_t frameId) const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        if (m_wrappers[i]->HasFrameId(frameId))
            return m_wrappers[i];
    return nullptr;
}

CKoDicomImageWrapper* CKoDicomImageWrapperList::FindByImage(const COIPImage* image) const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        if (m_wrappers[i]->HasImage(image))
            return m_wrappers[i];
    return nullptr;
}

CKoDicomImageWrapper* CKoDicomImageWrapperList::FindByFrame(const CKoDicomImageWrapperIObject* frame) const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        if (m_wrappers[i]->HasFrame(frame))
            return m_wrappers[i];
    return nullptr;
}

// Reads the datasets, so it needs no loaded frames. A null UID matches nothing.
CKoDicomImageWrapper* CKoDicomImageWrapperList::FindBySopInstanceUid(const char* uid) const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        if (m_wrappers[i]->MatchesSopInstanceUid(uid))
            return m_wrappers[i];
    return nullptr;
}

CKoDicomImageWrapper* CKoDicomImageWrapperList::GetFirstSelectedWrapper() const
{
    return GetAt(GetFirstSelected());
}

// Looks at the wrapper flag alone. A wrapper in which just a frame is selected is not found here,
// though CollectSelected does take it.
INT_PTR CKoDicomImageWrapperList::GetFirstSelected() const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        if (m_wrappers[i]->selected)
            return i;
    return -1;
}

// Clears both levels, the wrappers and the frames they have loaded.
void CKoDicomImageWrapperList::ClearSelection()
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        m_wrappers[i]->SetSelected(false, TRUE);
}

void CKoDicomImageWrapperList::SelectAll()
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        m_wrappers[i]->SetSelected(true, TRUE);
}

// Clearing covers frames too, but the new value is set on the wrapper alone; SyncFrameSelection
// brings the frames into line. An index out of range with clearOthers leaves nothing selected.
void CKoDicomImageWrapperList::Select(INT_PTR index, bool value, BOOL clearOthers)
{
    if (clearOthers)
        ClearSelection();
    if (CKoDicomImageWrapper* wrapper = GetAt(index))
        wrapper->selected = value;
}

// A null or unknown wrapper becomes index -1, so clearOthers still takes effect.
void CKoDicomImageWrapperList::SelectWrapper(const CKoDicomImageWrapper* wrapper, bool value, BOOL clearOthers)
{
    Select(wrapper ? IndexOf(this, wrapper) : -1, value, clearOthers);
}

// Copies each wrapper's flag onto its loaded frames, which overwrites a selection made on single
// frames.
void CKoDicomImageWrapperList::SyncFrameSelection()
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        if (m_wrappers[i]->selected)
            m_wrappers[i]->SelectAllFrames();
        else
            m_wrappers[i]->ClearFrameSelection();
    }
}

// A null or empty UID selects the wrappers that have no series UID.
void CKoDicomImageWrapperList::SelectSeries(const char* seriesUid, bool value, BOOL clearOthers)
{
    if (clearOthers)
        ClearSelection();
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        if (Equal(Value(m_wrappers[i], kSeriesUid), seriesUid))
            m_wrappers[i]->selected = value;
}

// Accepts a series UID as well as a study UID, so callers can pass either one.
void CKoDicomImageWrapperList::SelectStudy(const char* studyUid, bool value, BOOL clearOthers)
{
    if (clearOthers)
        ClearSelection();
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        if (Equal(Value(m_wrappers[i], kImageWrapperListStudyUid), studyUid) || Equal(Value(m_wrappers[i], kSeriesUid), studyUid))
            m_wrappers[i]->selected = value;
}

// Moves the selection by one in the given direction, -1 or 1, passing over hidden and retaken
// images unless they are asked for. With wrapper 1 of 0 to 3 selected and 2 hidden, a step forward
// selects 3. When nothing suitable is left the selection and its index stay as they are. With
// fewer than two wrappers the result is 0 and the selection is not touched.
INT_PTR CKoDicomImageWrapperList::Step(int direction, BOOL includeAll, BOOL includeRetaken)
{
    if (m_wrappers.GetSize() < 2)
        return 0;
    const INT_PTR start = GetFirstSelected();
    // With nothing selected, either direction starts at the first wrapper, even if that one is
    // hidden or retaken.
    if (start < 0) {
        Select(0, true, TRUE);
        return 0;
    }
    for (INT_PTR i = start + direction; i >= 0 && i < m_wrappers.GetSize(); i += direction) {
        const CKoDicomImageWrapper* wrapper = m_wrappers[i];
        if (!includeAll && IsHidden(wrapper))
            continue;
        if (!includeRetaken && IsRetaken(wrapper))
            continue;
        Select(i, true, TRUE);
        return i;
    }
    return start;
}

INT_PTR CKoDicomImageWrapperList::SelectPrevious(BOOL includeAll, BOOL includeRetaken)
{
    return Step(-1, includeAll, includeRetaken);
}

INT_PTR CKoDicomImageWrapperList::SelectNext(BOOL includeAll, BOOL includeRetaken)
{
    return Step(1, includeAll, includeRetaken);
}

// Takes the first non-empty value in list order, so results for different tags may come from
// different wrappers.
CString CKoDicomImageWrapperList::GetFirstValue(uint32_t tag) const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        if (!m_wrappers[i]->Get())
            continue;
        const CString value = GetDicomString(*m_wrappers[i], tag, TRUE);
        if (!value.IsEmpty())
            return value;
    }
    return CString();
}

// 0 means that no wrapper has the date, so a wrapper giving 0 is passed over and the search goes
// on.
DATE CKoDicomImageWrapperList::GetFirstDateTime(uint32_t dateTag, uint32_t timeTag) const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        if (!m_wrappers[i]->Get())
            continue;
        const DATE value = GetDicomDateTime(*m_wrappers[i], dateTag, timeTag);
        if (value != 0)
            return value;
    }
    return 0;
}

// Looks only at wrappers of the given study and takes the first date among them that is not 0, not
// the earliest.
DATE CKoDicomImageWrapperList::GetStudyDateTime(const char* studyUid) const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        if (!m_wrappers[i]->Get() || !Equal(Value(m_wrappers[i], kImageWrapperListStudyUid), studyUid))
            continue;
        const DATE value = GetDicomDateTime(*m_wrappers[i], kImageWrapperListStudyDate, kStudyTime);
        if (value != 0)
            return value;
    }
    return 0;
}

CString CKoDicomImageWrapperList::GetFirstPatientAge() const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        if (!m_wrappers[i]->Get())
            continue;
        const CString age = FormatPatientAge(*m_wrappers[i]);
        if (!age.IsEmpty())
            return age;
    }
    return CString();
}

// Wrappers whose code has no entry, or an entry without a description, are passed over until one
// gives a text. GetFirstBreed works the same way.
CString CKoDicomImageWrapperList::GetFirstSpecies() const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        if (!m_wrappers[i]->Get())
            continue;
        const DicomCodeEntry* entry = FindPatientSpeciesEntry(*m_wrappers[i]);
        if (entry && entry->description && *entry->description)
            return entry->description;
    }
    return CString();
}

CString CKoDicomImageWrapperList::GetFirstBreed() const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        if (!m_wrappers[i]->Get())
            continue;
        const DicomCodeEntry* entry = FindPatientBreedEntry(*m_wrappers[i]);
        if (entry && entry->description && *entry->description)
            return entry->description;
    }
    return CString();
}

// A wrapper without a dataset takes part with the value 0. The comparison is strict, so among
// equal dates the first in the list is kept. Null comes back only for an empty list.
CKoDicomImageWrapper* CKoDicomImageWrapperList::FindEarliest(uint32_t dateTag, uint32_t timeTag) const
{
    CKoDicomImageWrapper* earliest = nullptr;
    DATE earliestValue = 0;
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        const DATE value = m_wrappers[i]->Get() ? GetDicomDateTime(*m_wrappers[i], dateTag, timeTag) : 0;
        if (!earliest || value < earliestValue) {
            earliest = m_wrappers[i];
            earliestValue = value;
        }
    }
    return earliest;
}

CKoDicomImageWrapper* CKoDicomImageWrapperList::FindEarliestStudy() const { return FindEarliest(kImageWrapperListStudyDate, kStudyTime); }

CKoDicomImageWrapper* CKoDicomImageWrapperList::FindEarliestSeries() const
{
    return FindEarliest(kSeriesDate, kSeriesTime);
}

// One more than the largest number in use, so gaps are not filled: 1 and 4 give 5, and no numbered
// series gives 1. An empty studyUid counts the series of all studies together.
int64_t CKoDicomImageWrapperList::GetNextSeriesNumber(const char* studyUid) const
{
    int64_t largest = 0;
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        if (!m_wrappers[i]->Get() || (!Empty(studyUid) && !Equal(Value(m_wrappers[i], kImageWrapperListStudyUid), studyUid)))
            continue;
        largest = std::max(largest, ImageWrapperListNumber(m_wrappers[i], kImageWrapperListSeriesNumber));
    }
    return largest + 1;
}

// A series already in the list keeps its number. It is found by series UID alone; studyUid matters
// only for the fallback, which picks the next free number of that study. Without fallback an
// unknown series gives 0.
int64_t CKoDicomImageWrapperList::GetSeriesNumberFor(const char* studyUid, const char* seriesUid,
                                                     BOOL fallback) const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        if (m_wrappers[i]->Get() && Equal(Value(m_wrappers[i], kSeriesUid), seriesUid))
            return ImageWrapperListNumber(m_wrappers[i], kImageWrapperListSeriesNumber);
    return fallback ? GetNextSeriesNumber(studyUid) : 0;
}

// Works like GetNextSeriesNumber within one series, except that an empty seriesUid is no wildcard
// and matches just the wrappers without a series UID.
int64_t CKoDicomImageWrapperList::GetNextInstanceNumber(const char* seriesUid) const
{
    int64_t largest = 0;
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        if (m_wrappers[i]->Get() && Equal(Value(m_wrappers[i], kSeriesUid), seriesUid))
            largest = std::max(largest, ImageWrapperListNumber(m_wrappers[i], kInstanceNumber));
    return largest + 1;
}

void CKoDicomImageWrapperList::GetStudyUids(CStringArray& uids) const
{
    uids.RemoveAll();
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        OSPAddUniqueString(Value(m_wrappers[i], kImageWrapperListStudyUid), uids);
}

// Replaces the content of uids with the distinct series of one study, or of all studies when
// studyUid is empty. The result is sorted, whereas GetStudyUids keeps the order of the list.
void CKoDicomImageWrapperList::GetSeriesUids(CStringArray& uids, const char* studyUid) const
{
    uids.RemoveAll();
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        if (Empty(studyUid) || Equal(Value(m_wrappers[i], kImageWrapperListStudyUid), studyUid))
            OSPAddUniqueString(Value(m_wrappers[i], kSeriesUid), uids);
    OSPSortStringArray(uids);
}

void GetSeriesUids(const CKoDicomImageWrapperList& list, CStringArray& uids, const char* studyUid)
{
    list.GetSeriesUids(uids, studyUid);
}

// Adds one entry per wrapper, duplicates and empty texts included, so the count equals that of the
// list. After the sort a position no longer tells which wrapper it came from.
void CKoDicomImageWrapperList::GetSopInstanceUids(CStringArray& uids) const
{
    uids.RemoveAll();
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        uids.Add(Value(m_wrappers[i], kImageWrapperListSopInstanceUid));
    OSPSortStringArray(uids);
}

// The array is not emptied first, so calls for several studies gather their modalities in one
// array.
void CKoDicomImageWrapperList::GetStudyModalities(const char* studyUid, CStringArray& modalities) const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        if (Equal(Value(m_wrappers[i], kImageWrapperListStudyUid), studyUid))
            OSPAddUniqueString(Value(m_wrappers[i], kImageWrapperListModality), modalities);
}

INT_PTR CKoDicomImageWrapperList::CountHidden() const
{
    INT_PTR count = 0;
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        count += IsHidden(m_wrappers[i]) ? 1 : 0;
    return count;
}

INT_PTR CKoDicomImageWrapperList::CountRetaken() const
{
    INT_PTR count = 0;
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        count += IsRetaken(m_wrappers[i]) ? 1 : 0;
    return count;
}

// With all, asks whether every wrapper is grayscale; without it, whether at least one is. An empty
// list is FALSE for both.
BOOL CKoDicomImageWrapperList::Grayscale(BOOL all) const
{
    if (m_wrappers.IsEmpty())
        return FALSE;
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        const BOOL grey = m_wrappers[i]->IsGrayscale();
        if (all && !grey)
            return FALSE;
        if (!all && grey)
            return TRUE;
    }
    // Reached with all set when no wrapper failed, and without it when none matched, so the flag
    // itself is the answer.
    return all;
}

BOOL CKoDicomImageWrapperList::IsAnyModified() const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        if (m_wrappers[i]->modified)
            return TRUE;
    return FALSE;
}

// Teeth of either set are enough for a wrapper to pass. An empty list gives TRUE, since nothing in
// it fails.
BOOL CKoDicomImageWrapperList::AllHaveTeeth() const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        if (!m_wrappers[i]->Get())
            return FALSE;
        const tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(*m_wrappers[i]);
        if (teeth.adultTeeth == 0 && teeth.deciduousTeeth == 0)
            return FALSE;
    }
    return TRUE;
}

// Looks for a dataset whose referenced image is the given one.
BOOL CKoDicomImageWrapperList::HasRetakeOf(const char* sopInstanceUid) const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        CString uid;
        if (m_wrappers[i]->Get() && GetReferencedImageUid(*m_wrappers[i], &uid) && Equal(uid, sopInstanceUid))
            return TRUE;
    }
    return FALSE;
}

// The reference is put together from the first known ID, name and birth, which may come from
// different wrappers. If the first has just an ID and the second adds a name, a third is compared
// with both. Missing keys are filled in before the comparison, so a wrapper is not held against a
// gap that it can fill.
BOOL CKoDicomImageWrapperList::HasMultiplePatients(BOOL strict) const
{
    PatientKeys reference;
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        const PatientKeys keys = KeysOf(m_wrappers[i]);
        if (reference.id.IsEmpty())
            reference.id = keys.id;
        if (reference.name.IsEmpty())
            reference.name = keys.name;
        if (reference.birth == 0)
            reference.birth = keys.birth;
        if (!KeysMatch(strict, reference, keys))
            return TRUE;
    }
    return FALSE;
}

// Puts a wrapper into the first group whose first member matches its patient, or opens a new
// group. Existing groups are kept and added to. The groups hold the same pointers as this list,
// and a list deletes its wrappers when destroyed, so one side has to let go of them first.
void CKoDicomImageWrapperList::GroupByPatient(CKoDicomImageWrapperListArray& groups, BOOL strict) const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        const PatientKeys keys = KeysOf(m_wrappers[i]);
        CKoDicomImageWrapperList* group = nullptr;
        // An empty group has no member to compare with and is passed over.
        for (INT_PTR g = 0; g < groups.GetSize() && !group; ++g)
            if (groups[g]->GetCount() > 0 && KeysMatch(strict, keys, KeysOf(groups[g]->GetAt(0))))
                group = groups[g];
        if (!group) {
            group = new CKoDicomImageWrapperList;
            groups.Add(group);
        }
        group->Add(m_wrappers[i]);
    }
}

// Wrappers without a study UID at the head of the list are ignored until one supplies the
// reference. After that a missing UID counts as different: "", A, A gives FALSE, but A, "" gives
// TRUE.
BOOL CKoDicomImageWrapperList::HasMultipleStudies() const
{
    CString reference;
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        const CString uid = Value(m_wrappers[i], kImageWrapperListStudyUid);
        if (reference.IsEmpty())
            reference = uid;
        if (!Equal(reference, uid))
            return TRUE;
    }
    return FALSE;
}

// The study is compared as well, so a series UID that turns up under two studies counts as two
// series.
BOOL CKoDicomImageWrapperList::HasMultipleSeries() const
{
    CString study, series;
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        const CString studyUid = Value(m_wrappers[i], kImageWrapperListStudyUid);
        const CString seriesUid = Value(m_wrappers[i], kSeriesUid);
        if (study.IsEmpty())
            study = studyUid;
        if (series.IsEmpty())
            series = seriesUid;
        if (!Equal(study, studyUid) || !Equal(series, seriesUid))
            return TRUE;
    }
    return FALSE;
}

// Compares each pair once, and reports the first pair that has one study UID but different
// patients.
BOOL CKoDicomImageWrapperList::StudySharedByPatients(BOOL strict) const
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        for (INT_PTR j = i + 1; j < m_wrappers.GetSize(); ++j)
            if (Equal(Value(m_wrappers[i], kImageWrapperListStudyUid), Value(m_wrappers[j], kImageWrapperListStudyUid)) &&
                !KeysMatch(strict, KeysOf(m_wrappers[i]), KeysOf(m_wrappers[j])))
                return TRUE;
    return FALSE;
}

// Gives later patients a study of their own where they share one with an earlier wrapper, which
// keeps its UID. If wrappers 0 to 2 share a study and belong to patients A, B and B, wrapper 0
// keeps the UID and 1 and 2 both get the same new one. When the outer loop comes to wrapper 1, it
// and wrapper 2 share study and patient, so nothing more changes.
void CKoDicomImageWrapperList::SeparateSharedStudies(BOOL strict)
{
    std::map<CString, CString> newUids;
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        for (INT_PTR j = i + 1; j < m_wrappers.GetSize(); ++j) {
            CKoDicomImageWrapper* other = m_wrappers[j];
            const CString studyUid = Value(other, kImageWrapperListStudyUid);
            if (!other->Get() || !Equal(Value(m_wrappers[i], kImageWrapperListStudyUid), studyUid))
                continue;
            const PatientKeys keys = KeysOf(other);
            if (KeysMatch(strict, KeysOf(m_wrappers[i]), keys))
                continue;
            // The map key has to be as fine as the comparison: the ID alone normally, but ID, name
            // and birth when strict, where two patients with one ID must not get the same new UID.
            CString key = keys.id;
            if (strict)
                key.Format("%s::%s::%lf", keys.id.GetString(), keys.name.GetString(), keys.birth);
            auto found = newUids.find(key);
            if (found == newUids.end())
                // A UID of its own for each further patient: a time-stamped
                // form of the shared UID is the same for all of them within
                // one second, which would merge them again.
                found = newUids.emplace(key, GenerateUid()).first;
            SetDicomString(*other, kImageWrapperListStudyUid, found->second, TRUE);
        }
}

// Fills out with the same wrapper pointers and leaves this list as it is, so the wrappers are then
// in both lists. An empty study or series UID leaves that test out, and sortKind 0 keeps the list
// order.
void CKoDicomImageWrapperList::SelectBySeries(CKoDicomImageWrapperList& out, const char* studyUid,
                                              const char* seriesUid, int sortKind) const
{
    out.RemoveAll();
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        if ((Empty(studyUid) || Equal(Value(m_wrappers[i], kImageWrapperListStudyUid), studyUid)) &&
            (Empty(seriesUid) || Equal(Value(m_wrappers[i], kSeriesUid), seriesUid)))
            out.Add(m_wrappers[i]);
    if (sortKind != 0)
        out.Sort(sortKind);
}

// Moves the matching wrappers, and their ownership, to out. What out held before stays there,
// takes part in the sort and is included in the returned count.
INT_PTR CKoDicomImageWrapperList::MoveBySeries(const char* studyUid, const char* seriesUid,
                                               CKoDicomImageWrapperList& out, int sortKind)
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize();) {
        if ((Empty(studyUid) || Equal(Value(m_wrappers[i], kImageWrapperListStudyUid), studyUid)) &&
            (Empty(seriesUid) || Equal(Value(m_wrappers[i], kSeriesUid), seriesUid))) {
            out.Add(m_wrappers[i]);
            // The next wrapper slides into position i, so the index advances only when nothing was
            // removed.
            m_wrappers.RemoveAt(i);
        } else {
            ++i;
        }
    }
    if (sortKind != 0)
        out.Sort(sortKind);
    return out.GetCount();
}

// Takes a wrapper if it is selected itself or has a selected frame. Without an output list it just
// counts. Wrappers are added to out but also stay here.
INT_PTR CKoDicomImageWrapperList::CollectSelected(CKoDicomImageWrapperList* out, BOOL skipCt, int sortKind,
                                                  OSPPositionCallback progress)
{
    INT_PTR count = 0;
    const INT_PTR total = m_wrappers.GetSize();
    for (INT_PTR i = 0; i < total; ++i) {
        if (progress)
            progress(static_cast<double>(i) / static_cast<double>(total));
        CKoDicomImageWrapper* wrapper = m_wrappers[i];
        bool take = wrapper->selected;
        if (!take) {
            // Saves decoding the frames of CT images merely to look for a selection. A CT wrapper
            // that is selected itself has already been taken.
            if (skipCt && Equal(Value(wrapper, kImageWrapperListModality), "CT"))
                continue;
            wrapper->LoadImages(nullptr);
            take = wrapper->GetFirstSelectedFrame() != nullptr;
        }
        if (!take)
            continue;
        ++count;
        if (out)
            out->Add(wrapper);
    }
    if (out && sortKind != 0)
        out->Sort(sortKind);
    return count;
}

// Loads the images of the whole list and returns how many frames it now holds, also when no array
// is passed. The appended pairs point at frames the wrappers own, so they are valid only until
// those frames are reloaded or deleted.
INT_PTR CKoDicomImageWrapperList::LoadAllImages(CKoDicomImageWrapperFrameArray* frames, int sortKind,
                                                OSPPositionCallback progress)
{
    INT_PTR total = 0;
    const INT_PTR count = m_wrappers.GetSize();
    for (INT_PTR i = 0; i < count; ++i) {
        if (progress)
            progress(static_cast<double>(i) / static_cast<double>(count));
        CKoDicomImageWrapper* wrapper = m_wrappers[i];
        wrapper->LoadImages(nullptr);
        total += wrapper->frames.GetSize();
        if (frames)
            for (INT_PTR f = 0; f < wrapper->frames.GetSize(); ++f)
                frames->Add({wrapper->frames[f], wrapper});
    }
    if (frames && sortKind != 0)
        SortFrames(*frames, sortKind);
    return total;
}

// Sorts a separate array of keys and then writes the wrapper pointers back in that order; the
// wrappers themselves do not move. An unknown kind leaves the list as it is.
void CKoDicomImageWrapperList::Sort(int sortKind)
{
    if (!IsSortKind(sortKind) || m_wrappers.GetSize() < 2)
        return;
    CArray<WrapperSortKeys> keys;
    keys.SetSize(0, m_wrappers.GetSize());
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        keys.Add(SortKeysOf(m_wrappers[i], sortKind));
    if (IsPlainOrder(sortKind)) {
        // The pairwise swaps leave equal wrappers in their order: a stable
        // sort gives the same order in n log n comparisons instead of n².
        const bool descending = sortKind == WrapperSortDescending;
        std::stable_sort(keys.items().begin(), keys.items().end(),
                         [sortKind, descending](const WrapperSortKeys& a, const WrapperSortKeys& b) {
                             const int order = CompareForKind(a, b, sortKind);
                             // std::stable_sort needs a strict test, so equal wrappers must give
                             // false in both directions. Using >= or <= here would break that.
                             return descending ? order > 0 : order < 0;
                         });
    } else {
        // For the teeth kinds the direction depends on the pair being compared, which is not the
        // single consistent order that std::stable_sort requires, so neighbours are compared
        // directly.
        BubbleSort(keys, [sortKind](const WrapperSortKeys& previous, const WrapperSortKeys& current) {
            return ShouldSwap(previous, current, sortKind);
        });
    }
    // Safe to overwrite in place, because the keys hold their own copies of the pointers.
    for (INT_PTR i = 0; i < keys.GetSize(); ++i)
        m_wrappers[i] = keys[i].wrapper;
}

// Sorts frames by the keys of the wrappers they belong to, while the frames of one wrapper stay in
// dataset order.
void CKoDicomImageWrapperList::SortFrames(CKoDicomImageWrapperFrameArray& frames, int sortKind)
{
    if (!IsSortKind(sortKind) || frames.GetSize() < 2)
        return;
    // Each wrapper's keys read once; a frame points at its wrapper's.
    std::map<const CKoDicomImageWrapper*, WrapperSortKeys> byWrapper;
    for (INT_PTR i = 0; i < frames.GetSize(); ++i)
        if (!byWrapper.count(frames[i].wrapper))
            byWrapper.emplace(frames[i].wrapper, SortKeysOf(frames[i].wrapper, sortKind));
    BubbleSort(frames, [sortKind, &byWrapper](const _KoDicomImageWrapperImageConGlob& previous,
                                              const _KoDicomImageWrapperImageConGlob& current) {
        // The kind has no say within one wrapper: even in a descending sort its frames run 0, 1,
        // 2.
        if (previous.wrapper == current.wrapper)
            return previous.frame->frameIndex > current.frame->frameIndex;
        return ShouldSwap(byWrapper.at(previous.wrapper), byWrapper.at(current.wrapper), sortKind);
    });
}

void CKoDicomImageWrapperList::SetMarksAll(uint64_t value)
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        m_wrappers[i]->marks = value;
}

// Adds bits to the marks already there, so marks of 1 and a value of 2 give 3. SetMarksAll
// replaces them instead.
void CKoDicomImageWrapperList::AddMarksForStudy(const char* studyUid, uint64_t value)
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        if (Equal(Value(m_wrappers[i], kImageWrapperListStudyUid), studyUid))
            m_wrappers[i]->marks |= value;
}

// Leaves alone wrappers that have a fileName or already have a source detail. An existing
// sourceName without a detail is overwritten.
void CKoDicomImageWrapperList::SetSourceWhereEmpty(const char* sourceName, const char* sourceDetail)
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        if (m_wrappers[i]->fileName.IsEmpty() && m_wrappers[i]->sourceDetail.IsEmpty()) {
            m_wrappers[i]->sourceName = sourceName ? sourceName : "";
            m_wrappers[i]->sourceDetail = sourceDetail ? sourceDetail : "";
        }
}

void CKoDicomImageWrapperList::SetSameTeethSeriesAll(bool value)
{
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        m_wrappers[i]->sameTeethSeries = value;
}

// Marks the images of a series when there are at least two, all of modality "IO", and all show the
// same non-empty choice of teeth. The accumulator sorts the wrappers into studies and series,
// carrying each wrapper along as payload.
void CKoDicomImageWrapperList::MarkSameTeethSeries()
{
    CKoDicomStudySeriesImageAccumulator accumulator;
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        accumulator.AddImage(Value(m_wrappers[i], kImageWrapperListStudyUid), Value(m_wrappers[i], kSeriesUid),
                             Value(m_wrappers[i], kImageWrapperListSopInstanceUid), m_wrappers[i], 0, 0, nullptr);
    // The code below only sets flags, so marks from an earlier run have to go first; otherwise a
    // series that no longer qualifies would stay marked.
    ClearSameTeethSeries();
    for (INT_PTR s = 0; s < accumulator.studies.GetSize(); ++s)
        for (INT_PTR r = 0; r < accumulator.studies[s]->series.GetSize(); ++r) {
            const auto& images = accumulator.studies[s]->series[r]->images;
            if (images.GetSize() < 2)
                continue;
            bool qualifies = true;
            tagOSPTeethSelection first;
            for (INT_PTR i = 0; i < images.GetSize() && qualifies; ++i) {
                // The payload is the wrapper given to AddImage above, so the cast must name that
                // same type.
                const auto* wrapper = static_cast<CKoDicomImageWrapper*>(images[i]->payload);
                if (!wrapper->Get() || !Equal(Value(wrapper, kImageWrapperListModality), "IO")) {
                    qualifies = false;
                    break;
                }
                const tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(*wrapper);
                if (i == 0)
                    first = teeth;
                // The first image is compared with itself, so for it only the test for chosen
                // teeth counts. With adultTeeth of 6, 6 and 4 the third image fails and ends the
                // loop.
                qualifies = (teeth.adultTeeth != 0 || teeth.deciduousTeeth != 0) &&
                            teeth.adultTeeth == first.adultTeeth && teeth.deciduousTeeth == first.deciduousTeeth;
            }
            // Flags are set in a second pass, because a late image can still disqualify the whole
            // series.
            if (qualifies)
                for (INT_PTR i = 0; i < images.GetSize(); ++i)
                    static_cast<CKoDicomImageWrapper*>(images[i]->payload)->sameTeethSeries = true;
        }
}

// Returns TRUE if at least one dataset changed, whether or not the wrappers are to be marked as
// modified.
BOOL CKoDicomImageWrapperList::NormaliseAnatomicCodes(BOOL markModified)
{
    BOOL any = FALSE;
    // The leading :: is needed: without it the name would mean this method and not the free
    // function that works on one dataset.
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i)
        if (m_wrappers[i]->Get() && ::NormaliseAnatomicCodes(*m_wrappers[i])) {
            any = TRUE;
            if (markModified)
                m_wrappers[i]->modified = true;
        }
    return any;
}

void CKoDicomImageWrapperList::RenameSeriesByModality(const char* seriesUid, BOOL onlyModified)
{
    if (Empty(seriesUid))
        return;
    // A suffixed UID that would pass the limit is replaced by one new UID
    // per suffix, so one modality's images still share a series.
    std::map<CString, CString> longReplacements;
    const CString base(seriesUid);
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        CKoDicomImageWrapper* wrapper = m_wrappers[i];
        if (!wrapper->Get() || !Equal(Value(wrapper, kSeriesUid), base))
            continue;
        const CString modality = Value(wrapper, kImageWrapperListModality);
        if (modality.IsEmpty() || Equal(modality, "IO") || (onlyModified && !wrapper->modified))
            continue;
        const char* suffix = ModalitySuffix(modality);
        CString newUid = base + suffix;
        // The suffix adds two characters, so a base of 62 just fits with 64, while one of 63 would
        // give 65 and gets a generated UID.
        if (newUid.GetLength() > kImageWrapperListMaximumUidLength) {
            auto found = longReplacements.find(suffix);
            if (found == longReplacements.end())
                found = longReplacements.emplace(suffix, GenerateUid()).first;
            newUid = found->second;
        }
        // The number has to be found before the new UID is written, or the search could meet this
        // very wrapper and return its old number. The first image moved gets the next free number
        // of its study, say 4 after 3; the following ones find it under the new UID and share the
        // 4.
        const int64_t number = GetSeriesNumberFor(Value(wrapper, kImageWrapperListStudyUid), newUid, TRUE);
        SetDicomString(*wrapper, kSeriesUid, newUid, TRUE);
        SetDicomInt64(*wrapper, kImageWrapperListSeriesNumber, number, TRUE);
        wrapper->modified = true;
    }
}

// Renames each series that holds more than one modality. TRUE means such a series was found, even
// if onlyModified kept its images from being renamed.
BOOL CKoDicomImageWrapperList::RenameMixedModalitySeries(BOOL onlyModified)
{
    // The series are gathered completely before the first rename, because renaming changes the
    // UIDs being read. The separate array keeps them in the order of the list, which the map would
    // not, and that order decides the new series numbers.
    CStringArray order;
    std::map<CString, CStringArray> modalities;
    for (INT_PTR i = 0; i < m_wrappers.GetSize(); ++i) {
        const CString series = Value(m_wrappers[i], kSeriesUid);
        if (series.IsEmpty())
            continue;
        OSPAddUniqueString(series, order, TRUE);
        OSPAddUniqueString(Value(m_wrappers[i], kImageWrapperListModality), modalities[series]);
    }
    BOOL any = FALSE;
    for (INT_PTR s = 0; s < order.GetSize(); ++s)
        if (modalities[order[s]].GetSize() > 1) {
            any = TRUE;
            RenameSeriesByModality(order[s], onlyModified);
        }
    return any;
}

// Compares addresses without following the wrapper pointer. A null list, a null wrapper or one not
// in the list gives -1, which the callers here treat as not found.
INT_PTR IndexOf(const CKoDicomImageWrapperList* list, const CKoDicomImageWrapper* wrapper)
{
    if (!list)
        return -1;
    for (INT_PTR i = 0; i < list->GetCount(); ++i)
        if (list->GetAt(i) == wrapper)
            return i;
    return -1;
}
