// Values by tag: the main program's one way to read and write dataset values.
// Texts pass byte for byte; dates are OLE dates with 0 for none. An absent
// element gives an empty text, 0 or false; setters create the element only
// when asked. A null handle gives the empty result (the shared library
// records E_POINTER).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"
#include "platform/ole_date_time.h"

namespace qm::dicom {

// The 16-bit code of a two-letter VR, first letter in the low byte.
constexpr uint16_t VrCode(const char (&vr)[3]) { return static_cast<uint16_t>(vr[0] | (vr[1] << 8)); }
constexpr uint16_t kVrDA = VrCode("DA");
constexpr uint16_t kVrTM = VrCode("TM");
constexpr uint16_t kVrDT = VrCode("DT");
constexpr uint16_t kVrSQ = VrCode("SQ");

// The library string as a text, byte for byte.
CString ToCString(const Ko::String& text);

// A date, time or date-time value of an element read by its text form
// (2 date, 3 time, 4 date-time); the invalid value when it cannot be read.
Ko::DateTime ReadElementDateTime(const Ko::Dicom::Element& element, UINT index, Ko::DateTimeFormat form);
// The calendar date (time dropped) and the time of day of a library value.
bool SplitKoDateTime(Ko::DateTime value, Ko::DateTimeInfo& info);

}  // namespace qm::dicom

using DicomDateRange = std::pair<DATE, DATE>;

// Conversions between OLE dates and the shared library's date-time values.
Ko::DateTime OleDateToKoDateTime(const COleDateTime& date, bool utc);
// The OLE date-time (to the second) of a library value; 0 when invalid.
DATE KoDateTimeToOleDate(Ko::DateTime value);

// Element functions.
CString GetElementText(const Ko::Dicom::Element& element, BOOL allValues, const char* separator);
BOOL GetElementStrings(const Ko::Dicom::Element& element, CStringArray& strings);
int64_t GetElementInt64(const Ko::Dicom::Element& element);
double GetElementDouble(const Ko::Dicom::Element& element);
DATE GetElementDate(const Ko::Dicom::Element& element);
DATE GetElementTime(const Ko::Dicom::Element& element);
DATE GetElementDateTime(const Ko::Dicom::Element& element);
DATE GetElementDateAndTime(const Ko::Dicom::Element& dateElement, const Ko::Dicom::Element& timeElement);
DicomDateRange GetElementDateRange(const Ko::Dicom::Element& element);
CString FormatElementDate(const Ko::Dicom::Element& element, const char* defaultText, BOOL localised);
CString FormatElementTime(const Ko::Dicom::Element& element, const char* defaultText, BOOL localised);
CString FormatElementDateAndTime(const Ko::Dicom::Element& dateElement, const Ko::Dicom::Element& timeElement,
                                 const char* defaultText, BOOL localised);
BOOL SetElementText(const Ko::Dicom::Element& element, const char* text);
BOOL SetElementStrings(const Ko::Dicom::Element& element, const CStringArray& strings);
BOOL SetElementInt64s(const Ko::Dicom::Element& element, const int64_t* values, size_t count);
BOOL SetElementDoubles(const Ko::Dicom::Element& element, const double* values, size_t count);
BOOL SetElementDate(const Ko::Dicom::Element& element, const COleDateTime& date);
BOOL SetElementTime(const Ko::Dicom::Element& element, const COleDateTime& time);
BOOL SetElementDateTime(const Ko::Dicom::Element& element, const COleDateTime& dateTime);
BOOL SetElementStringsFromText(const Ko::Dicom::Element& element, const char* text, const char* separator);
// The text SetElementDate (SetElementTime when `time`) writes of the value;
// FALSE where it writes none.
BOOL GetDicomDateValueText(const COleDateTime& value, BOOL time, CString& text);
// The date GetElementDate reads of an element of the VR whose value is the
// text; as GetElementDateAndTime, of a date's element's text and a time's.
DATE GetDateOfText(const CString& text, uint16_t vr);
DATE GetDateAndTimeOfTexts(const CString& dateText, uint16_t dateVr, const CString& timeText, uint16_t timeVr);
// The text GetElementText reads of an element of texts whose values
// SetElementStringsFromText set from the text, without an element.
CString GetValueListText(const char* text, const char* listSeparator, BOOL allValues, const char* separator);
BOOL SetElementValuesFromText(const Ko::Dicom::Element& element, const char* text, const char* separator);

BOOL ElementHasValue(const Ko::Dicom::Element& element);
BOOL ElementTextEquals(const Ko::Dicom::Element& element, const char* text);
BOOL IsElementEmptyOrAbsent(const Ko::Dicom::Element& element);
BOOL IsElementTagInList(const Ko::Dicom::Element& element, const uint32_t* tags, size_t count);
BOOL IsProgramGroupElement(const Ko::Dicom::Element& element);
UINT GetElementBytesLength(const Ko::Dicom::Element& element);
std::unique_ptr<BYTE[]> GetElementBytesCopy(const Ko::Dicom::Element& element, UINT& length);

// Tag functions: deep lookup for the texts, top level for the rest.
CString GetDicomString(const Ko::Dicom::Dataset& dataset, uint32_t tag, BOOL allValues = FALSE,
                       const char* separator = "; ");
BOOL GetDicomStrings(const Ko::Dicom::Dataset& dataset, uint32_t tag, CStringArray& strings);
int64_t GetDicomInt64(const Ko::Dicom::Dataset& dataset, uint32_t tag);
double GetDicomDouble(const Ko::Dicom::Dataset& dataset, uint32_t tag);
std::unique_ptr<BYTE[]> GetDicomBytesCopy(const Ko::Dicom::Dataset& dataset, uint32_t tag, UINT& length);
DATE GetDicomDate(const Ko::Dicom::Dataset& dataset, uint32_t tag);
DATE GetDicomTime(const Ko::Dicom::Dataset& dataset, uint32_t tag);
DATE GetDicomDateTimeValue(const Ko::Dicom::Dataset& dataset, uint32_t tag);
DATE GetDicomDateTime(const Ko::Dicom::Dataset& dataset, uint32_t dateTag, uint32_t timeTag);
DicomDateRange GetDicomDateRange(const Ko::Dicom::Dataset& dataset, uint32_t tag);
CString FormatDicomDate(const Ko::Dicom::Dataset& dataset, uint32_t tag, const char* defaultText, BOOL localised);
CString FormatDicomTime(const Ko::Dicom::Dataset& dataset, uint32_t tag, const char* defaultText, BOOL localised);
CString FormatDicomDateTime(const Ko::Dicom::Dataset& dataset, uint32_t dateTag, uint32_t timeTag,
                            const char* defaultText, BOOL localised);

BOOL SetDicomString(const Ko::Dicom::Dataset& dataset, uint32_t tag, const char* text, BOOL create);
BOOL SetDicomStrings(const Ko::Dicom::Dataset& dataset, uint32_t tag, const CStringArray& strings, BOOL create);
BOOL SetDicomStringList(const Ko::Dicom::Dataset& dataset, uint32_t tag, const char* text, BOOL create,
                        const char* separator);
BOOL SetDicomValuesFromText(const Ko::Dicom::Dataset& dataset, uint32_t tag, const char* text, BOOL create,
                            const char* separator);
BOOL SetDicomInt64(const Ko::Dicom::Dataset& dataset, uint32_t tag, int64_t value, BOOL create);
BOOL SetDicomInt64(const Ko::Dicom::Dataset& dataset, uint32_t tag, uint32_t value, BOOL create);
BOOL SetDicomInt64(const Ko::Dicom::Dataset& dataset, uint32_t tag, int32_t value, BOOL create);
BOOL SetDicomDate(const Ko::Dicom::Dataset& dataset, uint32_t tag, const COleDateTime& date, BOOL create);
BOOL SetDicomTime(const Ko::Dicom::Dataset& dataset, uint32_t tag, const COleDateTime& time, BOOL create);
BOOL SetDicomDateAndTime(const Ko::Dicom::Dataset& dataset, uint32_t dateTag, uint32_t timeTag,
                         const COleDateTime& dateTime, BOOL create);
BOOL SetDicomDateRange(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE start, DATE end, BOOL create);
void SetDicomInstitution(const Ko::Dicom::Dataset& dataset, const char* name, const char* address,
                         const char* department, BOOL overwrite);

// Dataset-wide: depth first through sequence items, first hit in tag order.
Ko::Dicom::Element FindDicomElement(const Ko::Dicom::Dataset& dataset, uint32_t tag);
Ko::Dicom::Element FindDicomElementWithText(const Ko::Dicom::Dataset& dataset, uint32_t tag, const char* text);
Ko::Dicom::Dataset FindDatasetWithTag(const Ko::Dicom::Dataset& dataset, uint32_t tag);
BOOL HasDicomElement(const Ko::Dicom::Dataset& dataset, uint32_t tag);
BOOL AddDicomElementIfMissing(const Ko::Dicom::Dataset& dataset, uint32_t tag);
void RemoveDicomElementEverywhere(const Ko::Dicom::Dataset& dataset, uint32_t tag);
