// The DICOM dictionaries of the export interface: tags, UIDs and transfer
// syntaxes, looked up and enumerated.
#pragma once

#include <cstdint>

#include "Ko/Export.h"
#include "Ko/String.h"
#include "Ko/Unknown.h"

namespace Ko::Dicom {

// One tag dictionary record. The texts are static and live as long as the
// library.
struct TagInfo {
    uint32_t tag;   // group in the high 16 bits
    uint32_t mask;  // 0xFFFFFFFF, or the fixed bits of a repeating family
    uint16_t vr;    // two letters, the first in the low byte
    const char* name;
    const char* keyword;
};
static_assert(sizeof(TagInfo) == 32, "two pointers after three numbers");

// Kind bits of a UID dictionary record.
enum UidKind : uint32_t {
    UidKindMetaSopClass = 0x00000001,
    UidKindSopClass = 0x00000002,
    UidKindSopInstance = 0x00000004,
    UidKindCodingScheme = 0x00000008,
    UidKindApplicationContext = 0x00000010,
    UidKindLdapOid = 0x00000020,
    UidKindOrganisation = 0x00000040,
    UidKindTransferSyntax = 0x00000080,
    UidKindStorage = 0x00000100,
    UidKindService = 0x00000200,
    UidKindPrint = 0x00000400,
    UidKindFind = 0x00001000,
    UidKindGet = 0x00002000,
    UidKindMove = 0x00004000,
    UidKindImage = 0x00010000,
    UidKindWaveform = 0x00020000,
    UidKindPresentationState = 0x00040000,
    UidKindStructuredReport = 0x00080000,
    UidKindDocument = 0x00100000,
    UidKindVolume = 0x00200000,
    UidKindRadiotherapy = 0x00400000,
    UidKindOphthalmic = 0x00800000,
    UidKindFrameOfReference = 0x01000000,
    UidKindPalette = 0x02000000,
};

// Flag bits of a UID dictionary record.
enum UidFlags : uint32_t {
    UidFlagRetired = 1,
    UidFlagDicos = 16,
    UidFlagDiconde = 32,
};

struct UidInfo {
    const char* uid;
    const char* name;  // " (Retired)" ends the name of a retired UID
    uint32_t kind;     // UidKind bits
    uint32_t flags;    // UidFlags bits, 0 for a current DICOM UID
};
static_assert(sizeof(UidInfo) == 24, "two pointers and two numbers");

// Compression of the pixel data under a transfer syntax.
enum TxCompression : int32_t {
    TxCompressionNone = 0,
    TxCompressionJpeg = 1,
    TxCompressionJpegLs = 2,
    TxCompressionJpeg2000 = 3,
    TxCompressionRle = 4,
    TxCompressionJpip = 5,
    TxCompressionMpeg2 = 6,
    TxCompressionH264 = 7,
    TxCompressionH265 = 8,
};

struct TxInfo {
    int32_t explicitVr;   // 1 explicit VR, 0 implicit VR
    int32_t compression;  // TxCompression
};
static_assert(sizeof(TxInfo) == 8, "two 32-bit traits");

// An enumerator over the tag records that match a filter; used once.
struct IEnumTag : IUnknown {
    static constexpr GUID IID = {0x89097221, 0xAD00, 0x4150, {0xB5, 0x68, 0xE1, 0x76, 0x11, 0xAF, 0xBF, 0xBA}};
    using BaseInterface = IUnknown;

    // 0 at the next matching record; 1 once the table is exhausted.
    virtual HRESULT MoveNext() = 0;
    // E_BOUNDS before the first MoveNext and after the end.
    virtual HRESULT GetCurrent(TagInfo* out) = 0;

protected:
    ~IEnumTag() = default;
};

// An enumerator over the UID records that match a filter and kind masks.
struct IEnumUid : IUnknown {
    static constexpr GUID IID = {0x3F35F304, 0x13C8, 0x4C02, {0x90, 0x8A, 0xFF, 0x5B, 0x16, 0xF8, 0x90, 0xAE}};
    using BaseInterface = IUnknown;

    virtual HRESULT MoveNext() = 0;
    virtual HRESULT GetCurrent(UidInfo* out) = 0;
    // Back before the first record.
    virtual void Reset() = 0;

protected:
    ~IEnumUid() = default;
};

}  // namespace Ko::Dicom

// With a keyword, the record of that keyword (exact, case-sensitive; the tag
// is ignored); without, the record of exactly that tag (no repeating-group
// masking). Not found: 0x80070490, recorded.
KO_API HRESULT Ko_LookupDicomTag(uint32_t tag, KoString* keyword, Ko::Dicom::TagInfo* out);

// The record at a position of the tag table; 1 past the end.
KO_API HRESULT Ko_EnumDicomTag(uint32_t index, Ko::Dicom::TagInfo* out);

// Filter: hexadecimal digits are the leading digits of the tag (empty matches
// every record); other text is a case-insensitive keyword prefix with the
// wildcards "*" and "?".
KO_API HRESULT Ko_EnumDicomTagEx(KoString* filter, Ko::Dicom::IEnumTag** out);

// Unknown UID: 1, nothing recorded.
KO_API HRESULT Ko_LookupDicomUid(KoString* uid, Ko::Dicom::UidInfo* out);

// The record at a position of the UID table; 1 past the end.
KO_API HRESULT Ko_EnumDicomUid(uint32_t index, Ko::Dicom::UidInfo* out);

// Records whose kind shares a bit with kindMask (0: any kind), whose flags are
// 0 or share a bit with flagsMask, and whose name or UID matches the filter
// (a case-insensitive prefix with "*" and "?").
KO_API HRESULT Ko_EnumDicomUidEx(KoString* filter, uint32_t kindMask, uint32_t flagsMask,
                                 Ko::Dicom::IEnumUid** out);

// The traits of a transfer syntax; unknown or absent: E_INVALIDARG, recorded.
KO_API HRESULT Ko_LookupDicomTx(KoString* uid, Ko::Dicom::TxInfo* out);
