/*
 * Reads, writes, finds and removes values in a DICOM dataset by tag, leaving the conversion to and
 * from text, numbers and dates to element-level helpers. Text and string lists are looked up
 * through the whole tree of sequence items, whereas numbers, bytes, dates and times take the
 * element at the top level only. Some text and date reads first ask the dataset whether it is a
 * text source and fetch the element only when that gives no answer. The setters share one path:
 * WritableElement finds or creates the top-level element, then a helper fills it.
 */
#include <vector>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/element_text_source.h"

using Ko::Dicom::Dataset;
using Ko::Dicom::Element;

namespace {

constexpr uint32_t kTagValuesInstitutionName = 0x00080080;
constexpr uint32_t kInstitutionAddress = 0x00080081;
constexpr uint32_t kInstitutionalDepartmentName = 0x00081040;

// The element to write: found at top level, or created when asked.
Element WritableElement(const Dataset& dataset, uint32_t tag, BOOL create)
{
    Element element = dataset.GetElement(tag);
    // A null dataset is not asked to create anything; the caller then gets a null element, which
    // the BOOL setters report as FALSE.
    if (!element && create && !!dataset)
        element = dataset.GetOrCreate(tag);
    return element;
}

// Walks the dataset and its sequence items depth first, each dataset before
// its items and the items in tag and item order, until visit says stop.
// The walk keeps its own stack, so deep nesting cannot exhaust the thread's.
template <typename Visit>
Dataset WalkDatasets(const Dataset& root, Visit visit)
{
    if (!root)
        return Dataset(nullptr);
    // One level of the walk: the dataset, the element being looked at and the next item of that
    // element to enter.
    struct Frame {
        Dataset dataset;
        UINT element = 0;
        UINT item = 0;
    };
    if (visit(root))
        return root;
    // Most datasets looked through hold no sequence item: their walk ends
    // here, without room made for one. The walk starts at the first one.
    UINT first = 0;
    for (const UINT count = root.GetCount(); first < count; ++first) {
        const Element element = root.GetAt(first);
        if (element.GetVR() == qm::dicom::kVrSQ && element.GetCount() > 0)
            break;
    }
    if (first >= root.GetCount())
        return Dataset(nullptr);
    std::vector<Frame> stack;
    // Starts at the sequence just found; the elements before it hold no items and need no second
    // look.
    stack.push_back({root, first});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.element >= top.dataset.GetCount()) {
            stack.pop_back();
            continue;
        }
        const Element element = top.dataset.GetAt(top.element);
        // Either this is no sequence or its items are used up: go on to the next element, whose
        // items are counted from 0 again.
        if (element.GetVR() != qm::dicom::kVrSQ || top.item >= element.GetCount()) {
            ++top.element;
            top.item = 0;
            continue;
        }
        // The item index moves on before the push below, because push_back may reallocate the
        // stack and leave top dangling. With items A and B in one sequence, A and everything
        // nested in it is visited before index 1 brings up B.
        const Dataset item = element.GetItem(top.item++);
        if (!item)
            continue;
        if (visit(item))
            return item;
        stack.push_back({item});
    }
    return Dataset(nullptr);
}

// The first value's text (every value's when `allValues`) and the VR of the
// element at the tag, where the dataset is a text source that can tell them
// without the element.
bool ToldBySource(const Dataset& dataset, uint32_t tag, CString& text, uint16_t& vr, BOOL allValues = FALSE,
                  const char* separator = "")
{
    IElementTextSource* const source = IElementTextSource::Of(dataset.Get());
    return source != nullptr && source->GetElementTextAt(tag, allValues, separator, text, vr);
}

}  // namespace

Element FindDicomElement(const Dataset& dataset, uint32_t tag)
{
    Element found;
    WalkDatasets(dataset, [&](const Dataset& d) {
        // Overwritten at every dataset visited, so a search without a hit ends with the null
        // element of the last one.
        found = d.GetElement(tag);
        return !!found;
    });
    return found;
}

Element FindDicomElementWithText(const Dataset& dataset, uint32_t tag, const char* text)
{
    Element found;
    WalkDatasets(dataset, [&](const Dataset& d) {
        Element element = d.GetElement(tag);
        // An element with other text does not end the search: a dataset visited later may hold the
        // tag with the wanted text.
        if (!element || !ElementTextEquals(element, text))
            return false;
        found = element;
        return true;
    });
    return found;
}

Dataset FindDatasetWithTag(const Dataset& dataset, uint32_t tag)
{
    return WalkDatasets(dataset, [&](const Dataset& d) { return d.Contains(tag); });
}

BOOL HasDicomElement(const Dataset& dataset, uint32_t tag) { return !!FindDicomElement(dataset, tag); }

BOOL AddDicomElementIfMissing(const Dataset& dataset, uint32_t tag)
{
    // FALSE also covers a tag that is already there, so TRUE means that this call created the
    // element.
    if (!dataset || dataset.Contains(tag))
        return FALSE;
    return !!dataset.GetOrCreate(tag);
}

void RemoveDicomElementEverywhere(const Dataset& dataset, uint32_t tag)
{
    // Each removal is followed by a new walk from the top, since it changes the elements that the
    // walk counts by index and may take a whole sequence with its items.
    for (Dataset holder = FindDatasetWithTag(dataset, tag); !!holder; holder = FindDatasetWithTag(dataset, tag))
        holder.Remove(tag);
}

CString GetDicomString(const Dataset& dataset, uint32_t tag, BOOL allValues, const char* separator)
{
    CString text;
    uint16_t vr = 0;
    if (ToldBySource(dataset, tag, text, vr, allValues, separator))
        return text;
    return GetElementText(FindDicomElement(dataset, tag), allValues, separator);
}

BOOL GetDicomStrings(const Dataset& dataset, uint32_t tag, CStringArray& strings)
{
    const Element element = FindDicomElement(dataset, tag);
    // With the tag missing, strings is left as it came, and the result tells whether it already
    // held entries.
    if (!element)
        return strings.GetSize() > 0;
    return GetElementStrings(element, strings);
}

int64_t GetDicomInt64(const Dataset& dataset, uint32_t tag)
{
    // A missing element gives 0, just as a stored 0 does, so a caller who must tell them apart has
    // to look for the element first.
    const Element element = dataset.GetElement(tag);
    return !!element ? GetElementInt64(element) : 0;
}

double GetDicomDouble(const Dataset& dataset, uint32_t tag)
{
    const Element element = dataset.GetElement(tag);
    return !!element ? GetElementDouble(element) : 0.0;
}

std::unique_ptr<BYTE[]> GetDicomBytesCopy(const Dataset& dataset, uint32_t tag, UINT& length)
{
    // Set first so that a missing element reports length 0 along with the null pointer.
    length = 0;
    const Element element = dataset.GetElement(tag);
    return !!element ? GetElementBytesCopy(element, length) : nullptr;
}

DATE GetDicomDate(const Dataset& dataset, uint32_t tag)
{
    CString text;
    uint16_t vr = 0;
    // The source supplies the VR as well, because GetDateOfText takes both. If neither source nor
    // element is there, the result is 0.0.
    if (ToldBySource(dataset, tag, text, vr))
        return GetDateOfText(text, vr);
    const Element element = dataset.GetElement(tag);
    return !!element ? GetElementDate(element) : 0.0;
}

DATE GetDicomTime(const Dataset& dataset, uint32_t tag)
{
    const Element element = dataset.GetElement(tag);
    return !!element ? GetElementTime(element) : 0.0;
}

DATE GetDicomDateTimeValue(const Dataset& dataset, uint32_t tag)
{
    const Element element = dataset.GetElement(tag);
    return !!element ? GetElementDateTime(element) : 0.0;
}

DATE GetDicomDateTime(const Dataset& dataset, uint32_t dateTag, uint32_t timeTag)
{
    // Told by a source only when it tells both.
    CString dateText, timeText;
    uint16_t dateVr = 0, timeVr = 0;
    // If only the date is told, both are read again from the elements, so that the two halves come
    // from the same place.
    if (ToldBySource(dataset, dateTag, dateText, dateVr) && ToldBySource(dataset, timeTag, timeText, timeVr))
        return GetDateAndTimeOfTexts(dateText, dateVr, timeText, timeVr);
    const Element date = dataset.GetElement(dateTag);
    // Without a date there is no result, even if the time is present; a missing time is passed on
    // as a null element.
    if (!date)
        return 0.0;
    return GetElementDateAndTime(date, dataset.GetElement(timeTag));
}

DicomDateRange GetDicomDateRange(const Dataset& dataset, uint32_t tag)
{
    const Element element = dataset.GetElement(tag);
    return !!element ? GetElementDateRange(element) : DicomDateRange{0.0, 0.0};
}

CString FormatDicomDate(const Dataset& dataset, uint32_t tag, const char* defaultText, BOOL localised)
{
    return FormatElementDate(dataset.GetElement(tag), defaultText, localised);
}

CString FormatDicomTime(const Dataset& dataset, uint32_t tag, const char* defaultText, BOOL localised)
{
    return FormatElementTime(dataset.GetElement(tag), defaultText, localised);
}

CString FormatDicomDateTime(const Dataset& dataset, uint32_t dateTag, uint32_t timeTag, const char* defaultText,
                            BOOL localised)
{
    const Element date = dataset.GetElement(dateTag);
    // A missing date is answered here with the default text, null becoming an empty string; a
    // missing time still goes to the formatter.
    if (!date)
        return defaultText ? defaultText : "";
    return FormatElementDateAndTime(date, dataset.GetElement(timeTag), defaultText, localised);
}

BOOL SetDicomString(const Dataset& dataset, uint32_t tag, const char* text, BOOL create)
{
    const Element element = WritableElement(dataset, tag, create);
    return !!element ? SetElementText(element, text) : FALSE;
}

BOOL SetDicomStrings(const Dataset& dataset, uint32_t tag, const CStringArray& strings, BOOL create)
{
    const Element element = WritableElement(dataset, tag, create);
    return !!element ? SetElementStrings(element, strings) : FALSE;
}

BOOL SetDicomStringList(const Dataset& dataset, uint32_t tag, const char* text, BOOL create, const char* separator)
{
    const Element element = WritableElement(dataset, tag, create);
    return !!element ? SetElementStringsFromText(element, text, separator) : FALSE;
}

BOOL SetDicomValuesFromText(const Dataset& dataset, uint32_t tag, const char* text, BOOL create,
                            const char* separator)
{
    const Element element = WritableElement(dataset, tag, create);
    return !!element ? SetElementValuesFromText(element, text, separator) : FALSE;
}

BOOL SetDicomInt64(const Dataset& dataset, uint32_t tag, int64_t value, BOOL create)
{
    const Element element = WritableElement(dataset, tag, create);
    return !!element ? SetElementInt64s(element, &value, 1) : FALSE;
}

// The 32-bit overloads widen the value and hand it to the int64_t one. Without the int32_t
// overload a plain int would be ambiguous between uint32_t and int64_t. An unsigned 4294967295
// stays positive and a signed -1 stays -1.
BOOL SetDicomInt64(const Dataset& dataset, uint32_t tag, uint32_t value, BOOL create)
{
    return SetDicomInt64(dataset, tag, static_cast<int64_t>(value), create);
}

BOOL SetDicomInt64(const Dataset& dataset, uint32_t tag, int32_t value, BOOL create)
{
    return SetDicomInt64(dataset, tag, static_cast<int64_t>(value), create);
}

BOOL SetDicomDate(const Dataset& dataset, uint32_t tag, const COleDateTime& date, BOOL create)
{
    const Element element = WritableElement(dataset, tag, create);
    return !!element ? SetElementDate(element, date) : FALSE;
}

BOOL SetDicomTime(const Dataset& dataset, uint32_t tag, const COleDateTime& time, BOOL create)
{
    const Element element = WritableElement(dataset, tag, create);
    return !!element ? SetElementTime(element, time) : FALSE;
}

BOOL SetDicomDateAndTime(const Dataset& dataset, uint32_t dateTag, uint32_t timeTag, const COleDateTime& dateTime,
                         BOOL create)
{
    // The time is tried only once the date is written; if the time then fails, the new date stays
    // in place and the result is FALSE.
    return SetDicomDate(dataset, dateTag, dateTime, create) && SetDicomTime(dataset, timeTag, dateTime, create);
}

BOOL SetDicomDateRange(const Dataset& dataset, uint32_t tag, DATE start, DATE end, BOOL create)
{
    const Element element = WritableElement(dataset, tag, create);
    // The old values go before anything is written, so a range whose start is 0.0 ends as an empty
    // element and still counts as success.
    if (!element || !element.Clear())
        return FALSE;
    if (start == 0.0)
        return TRUE;
    // Each value written as a date of its own, then moved into place.
    BOOL ok = TRUE;
    const DATE dates[2] = {start, end};
    for (UINT i = 0; i < 2; ++i) {
        const COleDateTime value(dates[i]);
        qm::platform::OleDateParts parts;
        COleDateTime day;
        // Only the calendar day is carried over: 45292.75, which is 18:00 on 1 January 2024,
        // becomes that day without the time. A date that cannot be split or rebuilt turns the
        // result to FALSE, yet the other one is still tried.
        if (!value.GetParts(parts) || day.SetDate(parts.year, parts.month, parts.day) != 0) {
            ok = FALSE;
            continue;
        }
        Ko::String text;
        const Ko::DateTime koValue = OleDateToKoDateTime(day, false);
        if (!koValue.IsValid() ||
            FAILED(Ko_FormatDateTime(koValue, Ko::DateTimeFormatDicomDate, text.ReleaseAndGetAddressOf())) ||
            !element.SetString(i, text))
            ok = FALSE;
    }
    return ok;
}

void SetDicomInstitution(const Dataset& dataset, const char* name, const char* address, const char* department,
                         BOOL overwrite)
{
    const Element nameElement = WritableElement(dataset, kTagValuesInstitutionName, TRUE);
    if (!nameElement)
        return;
    // The name alone decides. If it has text and overwrite is off, all three stay as they are, so
    // a kept name is not paired with another institution's address. If it is blank, address and
    // department are replaced too, whatever they hold.
    if (!GetElementText(nameElement, FALSE, "").IsEmpty() && !overwrite)
        return;
    // Null is written as an empty value, here and below, so details of an earlier institution do
    // not linger.
    nameElement.SetString(0, name ? name : "");
    const Element addressElement = WritableElement(dataset, kInstitutionAddress, TRUE);
    if (!!addressElement)
        addressElement.SetString(0, address ? address : "");
    const Element departmentElement = WritableElement(dataset, kInstitutionalDepartmentName, TRUE);
    if (!!departmentElement)
        departmentElement.SetString(0, department ? department : "");
}
