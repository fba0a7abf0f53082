/*
 * Stores extended demographics as a marked block of text, PDATA{...}, among the values of Patient
 * Comments. Writing reads the present values, takes out a block, appends the new one and stores
 * the whole list again, so other comments survive. Reading walks the values until a block parses,
 * and can then take the identity fields from the dataset's own elements. The text inside the
 * braces is made and read by the extended demographics functions; the code here handles the
 * wrapping and the place.
 */
#include "dicom_adapters/private_data_block.h"

#include <cstring>

#include "dicom_adapters/dicom_values.h"

namespace {

constexpr uint32_t kPatientComments = 0x00104000;
constexpr uint32_t kPrivateDataBlockPatientName = 0x00100010;
constexpr uint32_t kPrivateDataBlockPatientId = 0x00100020;
constexpr uint32_t kPatientSex = 0x00100040;
constexpr uint32_t kPatientBirthDate = 0x00100030;
constexpr char kMarker[] = "PDATA{";
// Must equal the length of kMarker without its terminator, because it serves as the offset from
// the marker to the text behind it.
constexpr int kMarkerLength = 6;

// Copies at most capacity - 1 bytes into a zeroed field, so a terminator remains; capacity must be
// at least 1. If the cut would fall inside a UTF-8 character it moves back to that character's
// start: for capacity 4 and the bytes 61 62 C3 A9, the length goes from 3 to 2 and "ab" is stored.
void PrivateDataBlockCopyField(char* field, size_t capacity, const CString& value)
{
    std::memset(field, 0, capacity);
    size_t length = std::min<size_t>(static_cast<size_t>(value.GetLength()), capacity - 1);
    // Not in the middle of a UTF-8 character.
    for (int backOff = 0; backOff < 3 && length > 0 && length < static_cast<size_t>(value.GetLength()) &&
                          (static_cast<unsigned char>(value[static_cast<int>(length)]) & 0xC0) == 0x80;
         ++backOff)
        --length;
    std::memcpy(field, value.GetString(), length);
}

// The comment values. Patient Comments is an LT, which the library keeps as
// one text: its backslashes are the value separators written by earlier
// programs and by this one (values are joined with them when stored).
void ReadCommentValues(const Ko::Dicom::Dataset& dataset, CStringArray& values)
{
    CStringArray stored;
    GetDicomStrings(dataset, kPatientComments, stored);
    for (INT_PTR i = 0; i < stored.GetSize(); ++i) {
        const char* rest = stored[i].GetString();
        for (const char* slash; (slash = std::strchr(rest, '\\')) != nullptr; rest = slash + 1)
            values.Add(CString(rest, static_cast<int>(slash - rest)));
        // The text after the last backslash is added even when empty, so "a\" gives "a" and "".
        values.Add(rest);
    }
}

}  // namespace

CString FormatPrivateDataBlock(const tagExtendedDemographics& record, BOOL includeIdentity, BOOL includeUnspecified)
{
    CString block;
    block.Format("%s%s%s", kMarker, FormatExtendedDemographics(record, includeIdentity, includeUnspecified).GetString(),
                 "}");
    return block;
}

// Gives the text between marker and closing brace, or up to the end when no brace follows: "x
// PDATA{a=1} y" gives "a=1". Without a marker the result is empty.
CString ExtractPrivateDataText(const char* value)
{
    const CString text = value ? value : "";
    const int start = text.Find(kMarker);
    if (start < 0)
        return CString();
    const int end = text.Find('}', start + kMarkerLength);
    return end < 0 ? text.Mid(start + kMarkerLength) : text.Mid(start + kMarkerLength, end - start - kMarkerLength);
}

// True when the whole value is one block, with the marker's case ignored. The shortest text that
// passes is the seven characters "PDATA{}".
BOOL IsPrivateDataText(const char* value)
{
    const CString text = value ? value : "";
    return text.GetLength() >= kMarkerLength + 1 && text.Left(kMarkerLength).CompareNoCase(kMarker) == 0 &&
           text[text.GetLength() - 1] == '}';
}

CString StripPrivateDataBlock(const char* value)
{
    const CString text = value ? value : "";
    const int start = text.Find(kMarker);
    if (start < 0)
        return text;
    const int end = text.Find('}', start + kMarkerLength);
    if (end < 0)
        return text;
    return text.Left(start) + text.Mid(end + 1);
}

// Handles the first match and stops. A value that is nothing but a block is removed from the list,
// while a value with other text around the marker stays as an element and goes through
// StripPrivateDataBlock.
BOOL RemovePrivateDataBlock(CStringArray& values)
{
    for (INT_PTR i = 0; i < values.GetSize(); ++i) {
        if (IsPrivateDataText(values[i])) {
            values.RemoveAt(i);
            return TRUE;
        }
        if (values[i].Find(kMarker) >= 0) {
            values[i] = StripPrivateDataBlock(values[i]);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL WriteExtendedDemographicsToDataset(const Ko::Dicom::Dataset& dataset, const tagExtendedDemographics& record,
                                        BOOL includeIdentity, BOOL includeUnspecified)
{
    if (!dataset)
        return FALSE;
    CStringArray values;
    ReadCommentValues(dataset, values);
    // Taking out the old block before adding the new one keeps repeated writes from piling up
    // blocks. Having none to remove is normal, so the result is not used.
    RemovePrivateDataBlock(values);
    values.Add(FormatPrivateDataBlock(record, includeIdentity, includeUnspecified));
    return SetDicomStrings(dataset, kPatientComments, values, TRUE);
}

BOOL ReadExtendedDemographicsFromDataset(const Ko::Dicom::Dataset& dataset, tagExtendedDemographics& record,
                                         BOOL fillIdentity)
{
    if (!dataset)
        return FALSE;
    CStringArray values;
    ReadCommentValues(dataset, values);
    BOOL parsed = FALSE;
    // An empty block or one that does not parse does not end the search; a later value may still
    // supply the record.
    for (INT_PTR i = 0; i < values.GetSize() && !parsed; ++i) {
        const int start = values[i].Find(kMarker);
        if (start < 0)
            continue;
        CString text = values[i].Mid(start + kMarkerLength);
        // A brace at the first position is not taken as the end.
        const int end = text.GetLength() > 1 ? text.Find('}', 1) : -1;
        if (end > 0)
            text = text.Left(end);
        if (text.IsEmpty())
            continue;
        parsed = ParseExtendedDemographics(text, record);
    }
    if (!parsed)
        return FALSE;
    if (fillIdentity) {
        // This runs after parsing, so the dataset's own elements replace the identity found in the
        // block. The sizeof capacities require these fields to be character arrays, not pointers.
        PrivateDataBlockCopyField(record.patientId, sizeof(record.patientId), GetDicomString(dataset, kPrivateDataBlockPatientId));
        PrivateDataBlockCopyField(record.patientName, sizeof(record.patientName), GetDicomString(dataset, kPrivateDataBlockPatientName));
        PrivateDataBlockCopyField(record.sex, sizeof(record.sex), GetDicomString(dataset, kPatientSex));
        record.birthDate = GetDicomDate(dataset, kPatientBirthDate);
    }
    return TRUE;
}
