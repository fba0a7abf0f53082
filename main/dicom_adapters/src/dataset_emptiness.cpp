/*
 * Decides whether DICOM elements and datasets hold anything, and uses that answer when copying
 * elements between datasets. The test is recursive: a dataset asks its elements, and a sequence
 * element asks its items one nesting level deeper, until something with content is found. Pruning
 * walks the same tree but deletes from the inside out and judges plain elements with
 * ElementHasValue instead. The comparison functions at the end read one attribute and answer FALSE
 * for a null dataset.
 */
#include "dicom_adapters/dataset_emptiness.h"

#include <algorithm>

#include "dicom_adapters/dicom_values.h"
#include "utility/date_time_text.h"

using Ko::Dicom::Dataset;
using Ko::Dicom::Element;
using Ko::Dicom::ValueKind;

namespace {

// RemoveEmptyElements keeps these tags even when they are empty, at every nesting level.
constexpr uint32_t kDefaultExempt[] = {0x00400555, 0x00400556, 0x000000AF};
constexpr uint32_t kQueryRetrieveLevel = 0x00080052;
// Nesting beyond this is not looked into; such a dataset is treated as
// holding something, so nothing is lost by a guess.
constexpr int kDatasetEmptinessMaxDepth = 64;

BOOL ElementEmptyAt(const Element& element, BOOL numbersCount, int depth);

// Stops at the first element with content, so a dataset without elements is empty. Here depth 64
// is still examined and depth 65 answers FALSE.
BOOL DatasetEmptyAt(const Dataset& dataset, BOOL numbersCount, int depth)
{
    if (depth > kDatasetEmptinessMaxDepth)
        return FALSE;
    const UINT count = dataset.GetCount();
    for (UINT i = 0; i < count; ++i) {
        if (!ElementEmptyAt(dataset.GetAt(i), numbersCount, depth))
            return FALSE;
    }
    return TRUE;
}

BOOL ElementEmptyAt(const Element& element, BOOL numbersCount, int depth)
{
    if (!element)
        return TRUE;
    const UINT count = element.GetCount();
    const ValueKind kind = element.GetValueKind();
    if (count == 0 || kind == ValueKind::None)
        return TRUE;
    switch (kind) {
    case ValueKind::Text:
        for (UINT i = 0; i < count; ++i) {
            if (!element.GetString(i).IsEmpty())
                return FALSE;
        }
        return TRUE;
    case ValueKind::Signed:
    case ValueKind::Unsigned:
    case ValueKind::Float:
        // Without numbersCount a numeric element is empty whatever it holds. With it, only zeros
        // are empty: 0 and 0 is empty, 0 and 5 is not.
        if (!numbersCount)
            return TRUE;
        for (UINT i = 0; i < count; ++i) {
            if (kind == ValueKind::Float) {
                double value = 0.0;
                // A value that cannot be read counts as content, so the element is not reported as
                // empty by mistake.
                if (!element.TryGetDouble(i, value) || value != 0.0)
                    return FALSE;
            } else if (kind == ValueKind::Signed) {
                int64_t value = 0;
                if (!element.TryGetInt64(i, value) || value != 0)
                    return FALSE;
            } else {
                uint64_t value = 0;
                if (!element.TryGetUInt64(i, value) || value != 0)
                    return FALSE;
            }
        }
        return TRUE;
    case ValueKind::Sequence:
        for (UINT i = 0; i < count; ++i) {
            const Dataset item = element.GetItem(i);
            // Null items are passed over as empty. Depth grows only here, so it counts nested
            // sequences, not elements.
            if (!!item && !DatasetEmptyAt(item, numbersCount, depth + 1))
                return FALSE;
        }
        return TRUE;
    default:
        return FALSE;
    }
}

bool IsExempt(uint32_t tag, const uint32_t* exempt, size_t count)
{
    return exempt && std::find(exempt, exempt + count, tag) != exempt + count;
}

// Items are pruned before their sequence is judged. A sequence with one item that holds only an
// empty text loses the text, then the item, and is then removed itself. An exempt sequence is
// skipped whole, so its items are not pruned either.
void PruneAt(const Dataset& dataset, const uint32_t* exempt, size_t exemptCount, int depth)
{
    if (depth > kDatasetEmptinessMaxDepth)
        return;
    // Tags are collected and removed after the loop, because removing an element at once would
    // shift the positions that GetAt still has to visit.
    std::vector<uint32_t> marked;
    const UINT count = dataset.GetCount();
    for (UINT i = 0; i < count; ++i) {
        const Element element = dataset.GetAt(i);
        const uint32_t tag = element.GetTag();
        if (IsExempt(tag, exempt, exemptCount))
            continue;
        if (element.GetVR() == qm::dicom::kVrSQ) {
            std::vector<UINT> emptied;
            const UINT items = element.GetCount();
            for (UINT j = 0; j < items; ++j) {
                const Dataset item = element.GetItem(j);
                if (!!item)
                    PruneAt(item, exempt, exemptCount, depth + 1);
                if (!item || item.GetCount() == 0)
                    emptied.push_back(j);
            }
            // Removing from the back keeps the remaining indices valid: with items 1 and 3
            // emptied, taking 1 first would move 3 to position 2.
            for (auto it = emptied.rbegin(); it != emptied.rend(); ++it)
                element.RemoveAt(*it);
            if (element.GetCount() == 0)
                marked.push_back(tag);
        } else if (!ElementHasValue(element)) {
            marked.push_back(tag);
        }
    }
    for (uint32_t tag : marked)
        dataset.Remove(tag);
}

}  // namespace

BOOL IsElementEmpty(const Element& element, BOOL numbersCount) { return ElementEmptyAt(element, numbersCount, 0); }

BOOL IsDatasetEmpty(const Dataset& dataset, BOOL numbersCount)
{
    if (!dataset)
        return TRUE;
    return DatasetEmptyAt(dataset, numbersCount, 0);
}

// Elements the target lacks are copied whatever the flags say. Present ones are touched only with
// replace, and onlyIntoEmpty then narrows that to elements that are empty, where a number of zero
// counts as empty.
void CopyDicomElements(const Dataset& source, const Dataset& target, BOOL replace, BOOL onlyIntoEmpty)
{
    if (!source || !target)
        return;
    const UINT count = source.GetCount();
    for (UINT i = 0; i < count; ++i) {
        const Element element = source.GetAt(i);
        const uint32_t tag = element.GetTag();
        const Element present = target.GetElement(tag);
        const bool absent = !present;
        if (!(absent || replace))
            continue;
        if (onlyIntoEmpty && !absent && !IsElementEmpty(present, TRUE))
            continue;
        // The old element goes first so the tag is free, and a clone is inserted so the source
        // keeps its own element.
        target.Remove(tag);
        target.Insert(element.Clone());
    }
}

void CopyDicomElements(const Dataset& source, const std::vector<Dataset>& targets, BOOL replace, BOOL onlyIntoEmpty)
{
    for (const Dataset& target : targets)
        CopyDicomElements(source, target, replace, onlyIntoEmpty);
}

// Works in place on the dataset. A null exemptTags exempts nothing.
int RemoveEmptyElementsExcept(const Dataset& dataset, const uint32_t* exemptTags, size_t count)
{
    if (!!dataset)
        PruneAt(dataset, exemptTags, count, 0);
    return 0;
}

int RemoveEmptyElements(const Dataset& dataset)
{
    return RemoveEmptyElementsExcept(dataset, kDefaultExempt, std::size(kDefaultExempt));
}

BOOL DicomTextEquals(const Dataset& dataset, uint32_t tag, const char* text, BOOL exact)
{
    if (!dataset)
        return FALSE;
    const CString value = GetDicomString(dataset, tag, TRUE, "; ");
    // A null text is compared as the empty string.
    const char* wanted = text ? text : "";
    return exact ? value.Compare(wanted) == 0 : value.CompareNoCase(wanted) == 0;
}

BOOL DicomInt64Equals(const Dataset& dataset, uint32_t tag, int64_t value)
{
    return !!dataset && GetDicomInt64(dataset, tag) == value;
}

BOOL DicomDoubleEquals(const Dataset& dataset, uint32_t tag, double value)
{
    if (!dataset)
        return FALSE;
    const double stored = GetDicomDouble(dataset, tag);
    // Both sides are scaled and cut to whole numbers, so digits past the seventh decimal are
    // ignored: 1.00000001 becomes 10000000, the same as 1.0.
    return static_cast<int64_t>(stored * 10000000.0) == static_cast<int64_t>(value * 10000000.0);
}

BOOL DicomDateEquals(const Dataset& dataset, uint32_t tag, DATE date)
{
    return !!dataset && OSPSameDate(GetDicomDate(dataset, tag), date, TRUE);
}

BOOL DicomTimeEquals(const Dataset& dataset, uint32_t tag, DATE time, BOOL seconds)
{
    return !!dataset && OSPSameTime(GetDicomTime(dataset, tag), time, seconds);
}

BOOL DicomDateTimeEquals(const Dataset& dataset, uint32_t tag, DATE dateTime, BOOL seconds)
{
    return !!dataset && OSPSameDateTime(GetDicomDateTimeValue(dataset, tag), dateTime, seconds, TRUE);
}

BOOL DicomDateRangeEquals(const Dataset& dataset, uint32_t tag, DATE start, DATE end)
{
    if (!dataset)
        return FALSE;
    const DicomDateRange range = GetDicomDateRange(dataset, tag);
    // Both ends have to match; one equal end is not enough.
    return OSPSameDate(range.first, start, TRUE) && OSPSameDate(range.second, end, TRUE);
}

BOOL IsQueryRetrieveLevel(const Dataset& dataset, const char* level)
{
    if (!dataset)
        return FALSE;
    return GetDicomString(dataset, kQueryRetrieveLevel, FALSE, "").CompareNoCase(level ? level : "") == 0;
}
