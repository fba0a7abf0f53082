#include "dicom_adapters/image_attributes.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/person_names.h"
#include "dicom_adapters/teeth_coding.h"

namespace {

using Ko::Dicom::Dataset;

// Writes fields at their offsets in little-endian order.
class RecordWriter {
public:
    explicit RecordWriter(uint8_t* bytes) : m_bytes(bytes) {}

    void U32(size_t offset, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    void I32(size_t offset, int32_t value) { U32(offset, static_cast<uint32_t>(value)); }
    void U64(size_t offset, uint64_t value)
    {
        for (int i = 0; i < 8; ++i)
            m_bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    void Double(size_t offset, double value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        U64(offset, bits);
    }
    // At most size - 1 bytes, never ending inside a UTF-8 character; the
    // rest of the field stays zero.
    void Text(size_t offset, size_t size, const char* text)
    {
        std::memset(m_bytes + offset, 0, size);
        if (!text)
            return;
        size_t length = std::strlen(text);
        if (length > size - 1) {
            length = size - 1;
            while (length > 0 && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80)
                --length;
        }
        std::memcpy(m_bytes + offset, text, length);
    }
    void Zero(size_t offset, size_t size) { std::memset(m_bytes + offset, 0, size); }

private:
    uint8_t* m_bytes;
};

struct TextField {
    size_t offset;
    size_t size;
    uint32_t tag;
};

// The text fields read as the first value of their element, in table order.
constexpr TextField kTextFields[] = {
    {324, 128, 0x00100020},   {452, 128, 0x00101000},   {588, 16, 0x00100040},    {740, 128, 0x0020000D},
    {876, 64, 0x00080050},    {940, 128, 0x00080090},   {1068, 128, 0x00081050},  {1196, 128, 0x00081030},
    {1324, 10240, 0x00324000}, {11564, 128, 0x00200010}, {11692, 128, 0x00080016}, {11820, 128, 0x0020000E},
    {11948, 128, 0x00080018}, {12076, 32, 0x00080060},  {12460, 128, 0x0008103E}, {12588, 10240, 0x00204000},
    {22828, 128, 0x00081070}, {22972, 128, 0x00080070}, {23100, 128, 0x00081090}, {23228, 128, 0x00181000},
    {23356, 128, 0x00181020}, {23484, 128, 0x00081010}, {23620, 128, 0x00080080}, {23748, 1024, 0x00080081},
    {24772, 128, 0x00081040}, {676, 64, 0x00101081},
};

struct DateField {
    size_t offset;
    uint32_t dateTag;
    uint32_t timeTag;
};

constexpr DateField kDateFields[] = {
    {580, 0x00100030, 0x00100032},   {868, 0x00080020, 0x00080030},   {12428, 0x00080021, 0x00080031},
    {12436, 0x00080022, 0x00080032}, {12444, 0x00080023, 0x00080033}, {12452, 0x00080012, 0x00080013},
    {23612, 0x00181200, 0x00181201},
};

struct NumberField {
    size_t offset;
    uint32_t tag;
};

constexpr NumberField kNumberFields[] = {
    {22956, 0x00200011}, {22960, 0x00200012}, {22964, 0x00200013},
    {24900, 0x00181152}, {24904, 0x00181150}, {24916, 0x00181151},
};

constexpr const char* kRegionCodes[] = {
    "T-D4000", "R-FAB57", "T-15420", "T-15750", "T-280A0", "T-D8200", "T-60610", "T-74000", "T-04000", "T-26000",
    "T-12770", "T-11501", "T-D00F7", "T-D3000", "R-FAB55", "R-FAB56", "T-12310", "T-11BF0", "T-59300", "T-58200",
    "T-D8300", "T-D0010", "T-56000", "T-DD163", "T-D0300", "T-AA000", "T-11196", "T-12710", "T-D8800", "T-D9700",
    "T-12402", "T-63000", "T-D8700", "T-D1100", "T-D1000", "T-32000", "T-15710", "T-12410", "T-58600", "T-12340",
    "T-AB959", "T-D1213", "T-58400", "T-D9200", "T-59000", "T-24100", "T-D9400", "T-11503", "T-D00F9", "T-11180",
    "T-11133", "T-11170", "T-D3300", "T-11149", "T-D1600", "R-FAB52", "R-FAB53", "R-FAB54", "T-11102", "T-D0801",
    "T-65600", "T-22000", "T-61100", "T-12730", "T-D6000", "R-FAB58", "T-9200B", "T-59600", "T-11300", "T-15680",
    "T-11AD0", "T-12280", "T-D1460", "T-12980", "T-D2220", "T-11100", "T-58000", "T-D0146", "T-15610", "T-11210",
    "T-57000", "T-61300", "T-15770", "T-15290", "T-11502", "T-D00F8", "T-D8810", "T-D9800", "T-25000", "T-70010",
    "T-73800", "T-75000", "T-88920", "T-11011", "T-15460", "T-11167",
};
static_assert(std::size(kRegionCodes) == 96);

constexpr const char* kBodyParts[] = {
    "SKULL", "HAND",     "JAW",   "HEAD",  "CSPINE", "TSPINE",   "LSPINE",    "SSPINE", "COCCYX",
    "CHEST", "CLAVICLE", "BREAST", "ABDOMEN", "PELVIS", "HIP",   "SHOULDER", "ELBOW",  "KNEE",
    "ANKLE", "FOOT",     "EXTREMITY", "HEART", "NECK",   "LEG",    "ARM",
};

constexpr const char* kViews[] = {"AP", "PA", "LL", "RL", "RLD", "LLD", "RLO", "LLO"};
constexpr const char* kLateralities[] = {"R", "L", "B", "U"};

template <size_t N>
int32_t PositionIn(const char* const (&list)[N], const char* text)
{
    if (!text)
        return 0;
    for (size_t i = 0; i < N; ++i)
        if (strcasecmp(list[i], text) == 0)
            return static_cast<int32_t>(i + 1);
    return 0;
}

// atol within the field's range: conversion stops at the first character
// that does not fit, and values beyond 32 bits are held at its limits.
int32_t TextToInt32(const char* text)
{
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

void WriteImageTypeTerms(RecordWriter& writer, const Dataset& dataset)
{
    CStringArray values;
    GetDicomStrings(dataset, 0x00080008, values);
    CString joined;
    for (INT_PTR i = 0; i < values.GetSize(); ++i) {
        if (i > 0)
            joined += "\\";
        joined += values[i];
    }
    joined.MakeUpper();
    if (values.GetSize() == 0)
        return;
    int slot = 0;
    int start = 0;
    while (slot < 10) {
        const int end = joined.Find('\\', start);
        const CString part = end < 0 ? joined.Mid(start) : joined.Mid(start, end - start);
        writer.Text(12108 + 32 * static_cast<size_t>(slot), 32, part);
        ++slot;
        if (end < 0)
            break;
        start = end + 1;
    }
}

void WriteTeeth(RecordWriter& writer, const tagOSPTeethSelection& teeth)
{
    constexpr size_t base = tagImageAttributes::kPlugInPartOffset;
    writer.U32(base + 0, teeth.size);
    writer.U32(base + 4, teeth.species);
    writer.U32(base + 8, teeth.adultFormat);
    writer.U32(base + 12, teeth.reserved1);
    writer.U64(base + 16, teeth.adultTeeth);
    writer.U32(base + 24, teeth.deciduousFormat);
    writer.U32(base + 28, teeth.reserved2);
    writer.U64(base + 32, teeth.deciduousTeeth);
}

bool IsHumanSpecies(const CString& code)
{
    return code.CompareNoCase("HUMAN") == 0 || GetSpeciesGroupName(code).CompareNoCase("HUMAN") == 0;
}

}  // namespace

tagImageAttributes::tagImageAttributes()
{
    bytes.fill(0);
    RecordWriter(bytes.data()).U32(0, static_cast<uint32_t>(kSize));
}

uint32_t tagImageAttributes::GetSizeWord() const
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

int32_t GetAnatomicRegionNumber(const char* code) { return PositionIn(kRegionCodes, code); }

int32_t GetOrientationFlags(const char* value)
{
    if (!value)
        return 0;
    const bool a = std::strchr(value, 'A') != nullptr;
    const bool p = std::strchr(value, 'P') != nullptr;
    const bool l = std::strchr(value, 'L') != nullptr;
    const bool r = std::strchr(value, 'R') != nullptr;
    if (a && r)
        return 20;
    if (p && r)
        return 36;
    if (a && l)
        return 24;
    if (p && l)
        return 40;
    if (l && r)
        return 12;
    if (l)
        return 8;
    if (r)
        return 4;
    if (a)
        return 16;
    if (p)
        return 32;
    return 0;
}

int32_t GetLateralityNumber(const char* laterality) { return PositionIn(kLateralities, laterality); }
int32_t GetBodyPartNumber(const char* bodyPart) { return PositionIn(kBodyParts, bodyPart); }
int32_t GetViewNumber(const char* view) { return PositionIn(kViews, view); }

BOOL FillImageAttributes(const Dataset& dataset, tagImageAttributes& record)
{
    if (!dataset)
        return FALSE;
    tagImageAttributes filled;
    RecordWriter writer(filled.bytes.data());

    CString given, family, middle;
    SplitPersonNameGivenFamilyMiddle(GetDicomString(dataset, 0x00100010), given, family, middle);
    writer.Text(4, 128, given);
    writer.Text(132, 128, family);
    writer.Text(260, 64, middle);
    for (const TextField& field : kTextFields)
        writer.Text(field.offset, field.size, GetDicomString(dataset, field.tag));
    for (const DateField& field : kDateFields)
        writer.Double(field.offset, GetDicomDateTime(dataset, field.dateTag, field.timeTag));
    for (const NumberField& field : kNumberFields)
        writer.I32(field.offset, TextToInt32(GetDicomString(dataset, field.tag)));
    writer.Double(24908, std::strtod(GetDicomString(dataset, 0x00180060), nullptr));
    WriteImageTypeTerms(writer, dataset);

    writer.I32(24964, GetAnatomicRegionNumber(GetAnatomicRegionCode(dataset)));
    writer.I32(24968, GetOrientationFlags(GetDicomString(dataset, 0x00200020)));
    writer.I32(24972, GetLateralityNumber(GetDicomString(dataset, 0x00200060)));
    writer.I32(24976, GetBodyPartNumber(GetDicomString(dataset, 0x00180015)));
    writer.I32(24980, GetViewNumber(GetDicomString(dataset, 0x00185101)));
    WriteTeeth(writer, GetTeethSelectionFromDataset(dataset));

    const CString species = GetPatientSpeciesCode(dataset);
    if (!species.IsEmpty() && !IsHumanSpecies(species)) {
        writer.I32(604, 1);
        writer.I32(608, 0);
        writer.Text(612, 32, species);
        writer.Text(644, 32, GetPatientBreedCode(dataset));
    } else {
        writer.Zero(604, 72);
    }
    record = filled;
    return TRUE;
}
