#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dicom_adapters/dicom_values.h"
#include "value_pieces.h"

using Ko::Dicom::Element;
using Ko::Dicom::ValueKind;

namespace qm::dicom {

CString ToCString(const Ko::String& text) { return CString(text.c_str(), static_cast<int>(text.GetLength())); }

Ko::DateTime ReadElementDateTime(const Element& element, UINT index, Ko::DateTimeFormat form)
{
    const Ko::String text = element.GetString(index);
    if (!text)
        return Ko::DateTime::Invalid();
    Ko::DateTime value;
    if (FAILED(Ko_ParseDateTime(text.Get(), form, &value)))
        return Ko::DateTime::Invalid();
    return value;
}

bool SplitKoDateTime(Ko::DateTime value, Ko::DateTimeInfo& info)
{
    return value.IsValid() && SUCCEEDED(Ko_GetDateTimeInfo(value, &info));
}

namespace {

// The form a date (or a time) of the VR is read in: DA in form 2, DT in
// form 4 (TM in form 3); none for another VR.
bool DateFormOf(uint16_t vr, bool time, Ko::DateTimeFormat& form)
{
    if (vr == (time ? kVrTM : kVrDA)) {
        form = time ? Ko::DateTimeFormatDicomTime : Ko::DateTimeFormatDicomDate;
        return true;
    }
    if (vr == kVrDT) {
        form = Ko::DateTimeFormatDicomDateTime;
        return true;
    }
    return false;
}

// The date element's value 0 by its VR.
Ko::DateTime ReadDate(const Element& element)
{
    Ko::DateTimeFormat form{};
    return DateFormOf(element.GetVR(), false, form) ? ReadElementDateTime(element, 0, form) : Ko::DateTime::Invalid();
}

Ko::DateTime ReadTime(const Element& element)
{
    Ko::DateTimeFormat form{};
    return DateFormOf(element.GetVR(), true, form) ? ReadElementDateTime(element, 0, form) : Ko::DateTime::Invalid();
}

// A text read as a date or a time of the VR, as the element holding it is
// read; the library reads it in place.
Ko::DateTime ReadDateText(const CString& text, uint16_t vr, bool time)
{
    Ko::DateTimeFormat form{};
    if (!DateFormOf(vr, time, form))
        return Ko::DateTime::Invalid();
    KoString header{};
    KoString* reference = nullptr;
    const HRESULT made =
        Ko_CreateStringReference(text.GetString(), static_cast<UINT>(text.GetLength()), &header, &reference);
    if (FAILED(made))
        return Ko::DateTime::Invalid();
    Ko::DateTime value;
    const bool parsed = SUCCEEDED(Ko_ParseDateTime(reference, form, &value));
    if (made != S_OK)
        Ko_FreeString(reference);  // a copy of its own
    return parsed ? value : Ko::DateTime::Invalid();
}

DATE OleDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    COleDateTime value;
    return value.SetDateTime(year, month, day, hour, minute, second) == 0 ? value.m_dt : 0.0;
}

DATE DatePart(Ko::DateTime value)
{
    Ko::DateTimeInfo info{};
    return qm::dicom::SplitKoDateTime(value, info) ? OleDate(info.Year, info.Month, info.Day) : 0.0;
}

// The digits at the text as a number; false where one is not a digit.
bool ReadDigits(const char* text, int count, int& value)
{
    value = 0;
    for (int at = 0; at < count; ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
        value = value * 10 + (text[at] - '0');
    }
    return true;
}

// A date or a time in the one form this program writes them itself
// ("YYYYMMDD", "HHMMSS", see DicomDateOrTimeText), read without the
// library's grammar: a list reads the dates of thousands of rows, mostly
// texts made of an entry's value a moment before. Any other text (and a
// time past the day's end) is left to the library, which also reads these
// as their digits say.
bool ReadPlainDate(const CString& text, uint16_t vr, int& year, int& month, int& day)
{
    const char* const digits = text.GetString();
    return vr == kVrDA && text.GetLength() == 8 && ReadDigits(digits, 4, year) && ReadDigits(digits + 4, 2, month) &&
           ReadDigits(digits + 6, 2, day);
}

bool ReadPlainTime(const CString& text, uint16_t vr, int& hour, int& minute, int& second)
{
    const char* const digits = text.GetString();
    return vr == kVrTM && text.GetLength() == 6 && ReadDigits(digits, 2, hour) && ReadDigits(digits + 2, 2, minute) &&
           ReadDigits(digits + 4, 2, second) && hour < 24 && minute < 60 && second < 60;
}

// A time of day is shown on one fixed day, so that midnight is a value too.
constexpr int kTimeYear = 2004;

DATE TimePart(Ko::DateTime value)
{
    Ko::DateTimeInfo info{};
    return qm::dicom::SplitKoDateTime(value, info) ? OleDate(kTimeYear, 1, 1, info.Hour, info.Minute, info.Second)
                                                   : 0.0;
}

// The library's own text of a date or a time of whole seconds (an OLE
// date's parts have no fraction), made here: a query sets thousands of them,
// and the way through the library's date value costs ten times as much.
// FALSE when the value has no parts.
bool DicomDateOrTimeText(const COleDateTime& value, bool time, char (&text)[9])
{
    qm::platform::OleDateParts parts;
    if (!value.GetParts(parts))
        return false;
    // Each part's digits, zero-padded (the parts are in range: a year has
    // four digits, the others two).
    char* at = text;
    const auto put = [&at](int part, int digits) {
        for (int d = digits - 1; d >= 0; --d, part /= 10)
            at[d] = static_cast<char>('0' + part % 10);
        at += digits;
    };
    if (!time) {
        put(parts.year, 4);
        put(parts.month, 2);
        put(parts.day, 2);
    } else {
        put(parts.hour, 2);
        put(parts.minute, 2);
        put(parts.second, 2);
    }
    *at = 0;
    return true;
}

// Whether WriteDateTime writes the value at all (else it leaves the element
// empty).
bool WritesDateTime(const COleDateTime& value)
{
    return value.GetStatus() == COleDateTime::valid && value.m_dt != 0.0;
}

BOOL WriteDateTime(const Element& element, const COleDateTime& value, Ko::DateTimeFormat form)
{
    if (!element.Clear())
        return FALSE;
    if (!WritesDateTime(value))
        return TRUE;
    if (form == Ko::DateTimeFormatDicomDate || form == Ko::DateTimeFormatDicomTime) {
        char text[9] = {};
        if (!DicomDateOrTimeText(value, form == Ko::DateTimeFormatDicomTime, text))
            return FALSE;
        return element.SetString(0, text);
    }
    const Ko::DateTime koValue = OleDateToKoDateTime(value, false);
    if (!koValue.IsValid())
        return FALSE;
    Ko::String text;
    if (FAILED(Ko_FormatDateTime(koValue, form, text.ReleaseAndGetAddressOf())) || !text)
        return FALSE;
    return element.SetString(0, text);
}

}  // namespace
}  // namespace qm::dicom

using namespace qm::dicom;

Ko::DateTime OleDateToKoDateTime(const COleDateTime& date, bool utc)
{
    qm::platform::OleDateParts parts;
    if (!date.GetParts(parts))
        return Ko::DateTime::Invalid();
    Ko::DateTimeInfo info{};
    info.Year = static_cast<uint16_t>(parts.year);
    info.Month = static_cast<uint8_t>(parts.month);
    info.Day = static_cast<uint8_t>(parts.day);
    info.Hour = static_cast<uint8_t>(parts.hour);
    info.Minute = static_cast<uint8_t>(parts.minute);
    info.Second = static_cast<uint8_t>(parts.second);
    info.IsUtc = utc ? 1 : 0;
    Ko::DateTime value;
    if (FAILED(Ko_MakeDateTime(&info, &value)))
        return Ko::DateTime::Invalid();
    return value;
}

DATE KoDateTimeToOleDate(Ko::DateTime value)
{
    Ko::DateTimeInfo info{};
    return SplitKoDateTime(value, info) ? OleDate(info.Year, info.Month, info.Day, info.Hour, info.Minute, info.Second)
                                        : 0.0;
}

namespace {

// The values joined as a list shows them: the separator goes between two
// only once something was read.
template <class ValueText>
CString JoinValueTexts(UINT count, BOOL allValues, const char* separator, ValueText valueText)
{
    if (count == 0)
        return CString();
    CString text = valueText(0);
    if (!allValues || count < 2)
        return text;
    for (UINT i = 1; i < count; ++i) {
        if (!text.IsEmpty())
            text += separator ? separator : "";
        text += valueText(i);
    }
    return text;
}

}  // namespace

CString GetElementText(const Element& element, BOOL allValues, const char* separator)
{
    return JoinValueTexts(element.GetCount(), allValues, separator,
                          [&](UINT i) { return ToCString(element.GetString(i)); });
}

CString GetValueListText(const char* text, const char* listSeparator, BOOL allValues, const char* separator)
{
    // A text of one value (most are) is that value trimmed: no list of its
    // pieces is made to be joined again. A list reads thousands of rows.
    const char* const whole = text ? text : "";
    if (std::strchr(whole, '\\') == nullptr &&
        (listSeparator == nullptr || *listSeparator == 0 || std::strstr(whole, listSeparator) == nullptr)) {
        CString value(whole);
        value.Trim();
        return value;
    }
    CStringArray pieces;
    SplitValueText(text, listSeparator, pieces);
    return JoinValueTexts(static_cast<UINT>(pieces.GetSize()), allValues, separator,
                          [&](UINT i) { return pieces[static_cast<INT_PTR>(i)]; });
}

BOOL GetElementStrings(const Element& element, CStringArray& strings)
{
    const UINT count = element.GetCount();
    for (UINT i = 0; i < count; ++i)
        strings.Add(ToCString(element.GetString(i)));
    return strings.GetSize() > 0;
}

int64_t GetElementInt64(const Element& element)
{
    const ValueKind kind = element.GetValueKind();
    if (kind == ValueKind::Signed) {
        int64_t value = 0;
        return element.TryGetInt64(0, value) ? value : 0;
    }
    if (kind == ValueKind::Unsigned) {
        uint64_t value = 0;
        return element.TryGetUInt64(0, value) ? static_cast<int64_t>(value) : 0;
    }
    return 0;
}

double GetElementDouble(const Element& element)
{
    if (element.GetValueKind() != ValueKind::Float)
        return 0.0;
    double value = 0.0;
    return element.TryGetDouble(0, value) ? value : 0.0;
}

DATE GetElementDate(const Element& element) { return DatePart(ReadDate(element)); }

DATE GetElementTime(const Element& element) { return TimePart(ReadTime(element)); }

DATE GetElementDateTime(const Element& element)
{
    if (element.GetVR() != kVrDT)
        return 0.0;
    return KoDateTimeToOleDate(ReadElementDateTime(element, 0, Ko::DateTimeFormatDicomDateTime));
}

namespace {

// The day of the date with the time of day of the time, where it is one.
DATE JoinDateAndTime(Ko::DateTime dateValue, Ko::DateTime timeValue)
{
    Ko::DateTimeInfo date{};
    if (!SplitKoDateTime(dateValue, date))
        return 0.0;
    Ko::DateTimeInfo time{};
    if (!SplitKoDateTime(timeValue, time))
        return OleDate(date.Year, date.Month, date.Day);
    return OleDate(date.Year, date.Month, date.Day, time.Hour, time.Minute, time.Second);
}

}  // namespace

DATE GetElementDateAndTime(const Element& dateElement, const Element& timeElement)
{
    return JoinDateAndTime(ReadDate(dateElement), !!timeElement ? ReadTime(timeElement) : Ko::DateTime::Invalid());
}

BOOL GetDicomDateValueText(const COleDateTime& value, BOOL time, CString& text)
{
    char made[9] = {};
    if (!WritesDateTime(value) || !DicomDateOrTimeText(value, time != FALSE, made))
        return FALSE;
    text = made;
    return TRUE;
}

DATE GetDateOfText(const CString& text, uint16_t vr)
{
    // A plain date that is no day of the calendar goes the library's way,
    // whatever that makes of it.
    int year = 0, month = 0, day = 0;
    if (ReadPlainDate(text, vr, year, month, day))
        if (const DATE plain = OleDate(year, month, day); plain != 0.0)
            return plain;
    return DatePart(ReadDateText(text, vr, false));
}

DATE GetDateAndTimeOfTexts(const CString& dateText, uint16_t dateVr, const CString& timeText, uint16_t timeVr)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (ReadPlainDate(dateText, dateVr, year, month, day) && ReadPlainTime(timeText, timeVr, hour, minute, second))
        if (const DATE plain = OleDate(year, month, day, hour, minute, second); plain != 0.0)
            return plain;
    return JoinDateAndTime(ReadDateText(dateText, dateVr, false), ReadDateText(timeText, timeVr, true));
}

DicomDateRange GetElementDateRange(const Element& element)
{
    DicomDateRange range{0.0, 0.0};
    const uint16_t vr = element.GetVR();
    if (vr != kVrDA && vr != kVrDT)
        return range;
    const Ko::DateTimeFormat form = vr == kVrDA ? Ko::DateTimeFormatDicomDate : Ko::DateTimeFormatDicomDateTime;
    const DATE start = DatePart(ReadElementDateTime(element, 0, form));
    if (start == 0.0)
        return range;
    range = {start, start};
    if (element.GetCount() > 1) {
        const DATE end = DatePart(ReadElementDateTime(element, 1, form));
        if (end != 0.0)
            range.second = end;
    }
    return range;
}

CString FormatElementDate(const Element& element, const char* defaultText, BOOL localised)
{
    const DATE date = GetElementDate(element);
    if (date == 0.0)
        return defaultText ? defaultText : "";
    const COleDateTime value(date);
    return localised ? value.Format(VAR_DATEVALUEONLY, LANG_USER_DEFAULT) : value.Format("%Y/%m/%d");
}

CString FormatElementTime(const Element& element, const char* defaultText, BOOL localised)
{
    const DATE time = GetElementTime(element);
    if (time == 0.0)
        return defaultText ? defaultText : "";
    const COleDateTime value(time);
    return localised ? value.Format(VAR_TIMEVALUEONLY, LANG_USER_DEFAULT) : value.Format("%H:%M:%S");
}

CString FormatElementDateAndTime(const Element& dateElement, const Element& timeElement, const char* defaultText,
                                 BOOL localised)
{
    const DATE dateTime = GetElementDateAndTime(dateElement, timeElement);
    if (dateTime == 0.0)
        return defaultText ? defaultText : "";
    const COleDateTime value(dateTime);
    if (localised)
        return value.Format(0, LANG_USER_DEFAULT);
    if (value.GetHour() == 0 && value.GetMinute() == 0)
        return value.Format("%Y/%m/%d");
    return value.Format("%Y/%m/%d  %H:%M:%S");
}

BOOL SetElementText(const Element& element, const char* text)
{
    if (!element.Clear())
        return FALSE;
    return element.SetString(0, text ? text : "");
}

BOOL SetElementStrings(const Element& element, const CStringArray& strings)
{
    if (!element.Clear())
        return FALSE;
    // Room for every value at once, not grown value by value; a value that
    // cannot be set keeps its place empty either way.
    if (strings.GetSize() > 1)
        element.Resize(static_cast<UINT>(strings.GetSize()));
    BOOL all = TRUE;
    for (INT_PTR i = 0; i < strings.GetSize(); ++i) {
        if (!element.SetString(static_cast<UINT>(i), strings[i].GetString()))
            all = FALSE;
    }
    return all;
}

BOOL SetElementInt64s(const Element& element, const int64_t* values, size_t count)
{
    if (!element.Clear())
        return FALSE;
    BOOL all = TRUE;
    for (size_t i = 0; i < count && values; ++i) {
        if (!element.SetInt64(static_cast<UINT>(i), values[i]))
            all = FALSE;
    }
    return all;
}

BOOL SetElementDoubles(const Element& element, const double* values, size_t count)
{
    if (!element.Clear())
        return FALSE;
    BOOL all = TRUE;
    for (size_t i = 0; i < count && values; ++i) {
        if (!element.SetDouble(static_cast<UINT>(i), values[i]))
            all = FALSE;
    }
    return all;
}

BOOL SetElementDate(const Element& element, const COleDateTime& date)
{
    return WriteDateTime(element, date, Ko::DateTimeFormatDicomDate);
}

BOOL SetElementTime(const Element& element, const COleDateTime& time)
{
    return WriteDateTime(element, time, Ko::DateTimeFormatDicomTime);
}

BOOL SetElementDateTime(const Element& element, const COleDateTime& dateTime)
{
    return WriteDateTime(element, dateTime, Ko::DateTimeFormatDicomDateTime);
}

BOOL SetElementStringsFromText(const Element& element, const char* text, const char* separator)
{
    CStringArray pieces;
    SplitValueText(text, separator, pieces);
    return SetElementStrings(element, pieces);
}

BOOL SetElementValuesFromText(const Element& element, const char* text, const char* separator)
{
    const ValueKind kind = element.GetValueKind();
    if (kind != ValueKind::Float && kind != ValueKind::Signed)
        return SetElementStringsFromText(element, text, separator);
    CStringArray pieces;
    SplitValueText(text, separator, pieces);
    if (kind == ValueKind::Float) {
        std::vector<double> numbers;
        for (INT_PTR i = 0; i < pieces.GetSize(); ++i)
            numbers.push_back(std::atof(pieces[i]));
        return SetElementDoubles(element, numbers.data(), numbers.size());
    }
    std::vector<int64_t> numbers;
    for (INT_PTR i = 0; i < pieces.GetSize(); ++i)
        numbers.push_back(std::strtoll(pieces[i], nullptr, 10));
    return SetElementInt64s(element, numbers.data(), numbers.size());
}

BOOL ElementHasValue(const Element& element)
{
    if (!element)
        return FALSE;
    const ValueKind kind = element.GetValueKind();
    if (kind == ValueKind::None || element.GetCount() == 0)
        return FALSE;
    if (kind == ValueKind::Text)
        return !element.GetString(0).IsEmpty();
    return TRUE;
}

BOOL ElementTextEquals(const Element& element, const char* text)
{
    if (element.GetCount() == 0)
        return FALSE;
    const Ko::String value = element.GetString(0);
    const char* wanted = text ? text : "";
    return value.GetLength() == std::strlen(wanted) && std::memcmp(value.c_str(), wanted, value.GetLength()) == 0;
}

BOOL IsElementEmptyOrAbsent(const Element& element) { return !element || element.GetCount() == 0; }

BOOL IsElementTagInList(const Element& element, const uint32_t* tags, size_t count)
{
    if (!element || !tags)
        return FALSE;
    const uint32_t tag = element.GetTag();
    for (size_t i = 0; i < count; ++i) {
        if (tags[i] == tag)
            return TRUE;
    }
    return FALSE;
}

BOOL IsProgramGroupElement(const Element& element)
{
    if (!element)
        return FALSE;
    const uint32_t group = element.GetTag() >> 16;
    return group >= 0xC000 && group <= 0xCFFF;
}

namespace {

constexpr uint16_t kVrUN = VrCode("UN");
constexpr uint16_t kVrAT = VrCode("AT");

// The raw value of a binary element: the block the library holds for OB,
// OW, OL, OF, OD and OV, or for UN and AT (which the library keeps as single
// numbers) the numbers written out little-endian in their VR's width.
bool RawBytes(const Element& element, const uint8_t*& data, UINT& length, std::vector<BYTE>& storage)
{
    if (element.GetValueKind() != ValueKind::Bytes)
        return false;
    if (element.GetBytes(data, length))
        return true;
    const uint16_t vr = element.GetVR();
    const size_t width = vr == kVrUN ? 1 : vr == kVrAT ? 4 : 0;
    if (width == 0)
        return false;
    const UINT count = element.GetCount();
    try {
        storage.resize(static_cast<size_t>(count) * width);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (UINT i = 0; i < count; ++i) {
        uint64_t value = 0;
        if (!element.TryGetUInt64(i, value))
            return false;
        for (size_t b = 0; b < width; ++b)
            storage[i * width + b] = static_cast<BYTE>(value >> (8 * b));
    }
    data = storage.data();
    length = static_cast<UINT>(storage.size());
    return true;
}

}  // namespace

UINT GetElementBytesLength(const Element& element)
{
    const uint8_t* data = nullptr;
    UINT length = 0;
    std::vector<BYTE> storage;
    return RawBytes(element, data, length, storage) ? length : 0;
}

std::unique_ptr<BYTE[]> GetElementBytesCopy(const Element& element, UINT& length)
{
    length = 0;
    const uint8_t* data = nullptr;
    UINT size = 0;
    std::vector<BYTE> storage;
    if (!RawBytes(element, data, size, storage) || size == 0 || data == nullptr)
        return nullptr;
    std::unique_ptr<BYTE[]> copy(new (std::nothrow) BYTE[size]);
    if (!copy)
        return nullptr;
    std::memcpy(copy.get(), data, size);
    length = size;
    return copy;
}
